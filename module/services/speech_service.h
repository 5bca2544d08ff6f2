// The speech slot both entries fill; this build has no speech features, so it does nothing.
#pragma once

#include <QObject>

namespace halvo {

class SpeechService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  ~SpeechService() override = default;
};

class NoopSpeechService : public SpeechService {
  Q_OBJECT

public:
  using SpeechService::SpeechService;
};

}  // namespace halvo
