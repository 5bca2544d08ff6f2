#include "services/floating_ball_service.h"

namespace halvo {

FloatingBallService* FloatingBallService::events() {
  static FloatingBallService instance;
  return &instance;
}

}  // namespace halvo
