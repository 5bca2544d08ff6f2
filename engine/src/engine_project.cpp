#include "halvo_engine/embedder.h"

namespace halvo::engine {

const char* assetFolderName() { return "assets"; }

std::string appModuleFileName() {
#if defined(_WIN32)
  return "app.dll";
#else
  return "libapp.so";
#endif
}

EngineProject projectFromDataFolder(const std::filesystem::path& dataFolder) {
  // Kept as given (relative paths stay relative): createViewController takes them against the
  // program's folder, so the host's project reads like the layout it describes.
  EngineProject project;
  project.assetsPath = dataFolder / assetFolderName();
  project.icuDataPath = dataFolder / "icudtl.dat";
  project.appModulePath = dataFolder / appModuleFileName();
  return project;
}

}  // namespace halvo::engine
