// The objects a full shell reads, on a temporary store and a hand-moved clock, over the
// process's (unattached) bridge: for the gallery and the benchmarks, which show or time a shell
// without a host. `services()` hands them to a shell.
#pragma once

#include <QTemporaryDir>

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/appearance_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/shell/desktop_full_shell.h"
#include "services/auth_service.h"

namespace halvo::test {

struct ShellWorld {
  QTemporaryDir dir;
  StorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
  CredentialStore credentials{dir.path(), CredentialStore::Backend::File};
  ApiClient client{&storage, &credentials};
  Api api{&client};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
  DesktopController controller{&DesktopBridge::instance(), &settings, &clock};
  DesktopBus bus;
  AppearanceService appearance{&storage};
  AuthService auth{&storage, &api, &credentials, &clock};

  ShellWorld() {
    storage.initSync();
    settings.load();
  }

  desktop::FullShellServices services() {
    desktop::FullShellServices s;
    s.appearance = &appearance;
    s.bus = &bus;
    s.settings = &settings;
    s.controller = &controller;
    s.auth = &auth;
    return s;
  }
};

}  // namespace halvo::test
