// The embedding interface of the UI engine, as the host program sees it. Qt-free on purpose:
// the Windows host includes it without knowing that Qt draws the view.
//
// Everything here runs on the thread that created the engine (the host's main thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/binary_messenger.h"

#if defined(_WIN32)
#if defined(HALVO_ENGINE_BUILD)
#define HALVO_ENGINE_API __declspec(dllexport)
#else
#define HALVO_ENGINE_API __declspec(dllimport)
#endif
#else
#define HALVO_ENGINE_API __attribute__((visibility("default")))
#endif

namespace halvo::engine {

// A native window: HWND on Windows, the X11 window id elsewhere.
using NativeWindow = uintptr_t;

// Where the engine finds what it runs. Relative paths are taken against the folder of the
// running program, not the current folder.
struct EngineProject {
  std::filesystem::path assetsPath;     // <data>/<assets folder>
  std::filesystem::path icuDataPath;    // <data>/icudtl.dat (unused by our engine; kept for the layout)
  std::filesystem::path appModulePath;  // <data>/<app module library>
  std::string entrypoint;               // empty: the module's default entry
  std::vector<std::string> entryArguments;
  int32_t options[4] = {0, 0, 0, 0};  // options[3] == 2 asks for the alternative renderer
  bool flag = false;
};

// The standard layout under a data folder ("data" beside the program).
HALVO_ENGINE_API EngineProject projectFromDataFolder(const std::filesystem::path& dataFolder);

// Name of the engine's asset folder and the app module's file name inside the data folder.
HALVO_ENGINE_API const char* assetFolderName();
HALVO_ENGINE_API std::string appModuleFileName();  // "app.dll" on Windows, "libapp.so" elsewhere

// The classes below are interfaces (test fakes derive from them); the engine library
// provides the real ones through createViewController().

// A registered plug-in: whatever it must keep alive (its channels, open dialogs).
class Plugin {
public:
  virtual ~Plugin() = default;
};

// What a plug-in gets at registration: the messenger its channels run on and the view.
// The registrar keeps the plug-ins registered with it alive and drops them when it goes; the
// messenger must outlive the registrar, since a plug-in's channels unhook from it on the way out.
class PluginRegistrar {
public:
  virtual ~PluginRegistrar() = default;
  virtual channel::BinaryMessenger& messenger() = 0;
  virtual NativeWindow view() const = 0;

  void addPlugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }

protected:
  // For registrars that own their messenger: drop the plug-ins before the messenger goes.
  void releasePlugins() { plugins_.clear(); }

private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

class Engine {
public:
  virtual ~Engine() = default;

  // The host's end of the messenger; the app module holds the other end. Messages and
  // replies are delivered on the event loop, never inside send().
  virtual channel::BinaryMessenger& messenger() = 0;

  virtual void reloadSystemFonts() = 0;
  // Runs `callback` once, after the next frame of the view has been drawn (a later call
  // replaces a callback that has not run yet). A host that shows its window on the first frame
  // never waits forever: a view that is not shown runs the callback on the next turn of the
  // event loop, and one shown inside a still hidden window after a short wait (100 ms).
  virtual void setNextFrameCallback(std::function<void()> callback) = 0;
  virtual void forceRedraw() = 0;
  // One registrar per plug-in registration name; the engine keeps it.
  virtual PluginRegistrar* pluginRegistrar(const std::string& name) = 0;
  // Gives the engine a look at a message of the host's top-level window (Windows). Returns
  // true when the engine handled it, with its result in *result. Our engine handles none: the
  // toolkit's own windows get their messages directly, so this always answers false.
  virtual bool handleTopLevelWindowMessage(NativeWindow window, unsigned message, uintptr_t wparam,
                                           intptr_t lparam, intptr_t* result) = 0;
  // Re-attaches the engine's output streams after the host opened a console.
  virtual void resyncOutputStreams() = 0;
};

// The view starts hidden and without a parent. The host makes it a child of its own window with
// embedInto(), which tells the toolkit about the new parent (a bare SetParent/XReparentWindow
// would leave the toolkit believing the view is a top-level window) and shows it.
class View {
public:
  virtual ~View() = default;
  virtual NativeWindow nativeWindow() const = 0;
  virtual void resize(int physicalWidth, int physicalHeight) = 0;
  virtual void embedInto(NativeWindow parent) { (void)parent; }
};

class ViewController {
public:
  virtual ~ViewController() = default;
  virtual Engine* engine() = 0;
  virtual View* view() = 0;
};

// Creates the engine for `project` (and the application object when there is none yet), loads
// the app module, creates a view of the given physical size and runs the module's entry on it.
// On failure (no module library, a library that does not load, no entry, an entry that fails)
// returns null after writing the reason and "Failed to create view controller." to standard
// error.
HALVO_ENGINE_API std::unique_ptr<ViewController> createViewController(int physicalWidth, int physicalHeight,
                                                                      const EngineProject& project);

// The DPI of a monitor: 96 times its scale. `monitor` is an HMONITOR on Windows; elsewhere it is
// the screen's index (an unknown one gives the primary screen). Both create the application
// object when needed, so the host may ask before it creates the engine.
HALVO_ENGINE_API int monitorDpi(uintptr_t monitor);
HALVO_ENGINE_API int dpiAtPoint(int physicalX, int physicalY);

// Runs the engine's event loop until the host quits it (the Linux host; on Windows the host's
// own message loop pumps the engine). Returns the exit code passed to quitEventLoop(); a quit
// asked for before the loop runs makes runEventLoop() return at once.
HALVO_ENGINE_API int runEventLoop();
HALVO_ENGINE_API void quitEventLoop(int exitCode);

}  // namespace halvo::engine
