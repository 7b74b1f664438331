#include "content/ContentLuaClasses.h"

namespace content {

void RegisterContentClasses(lua_State* L) {
  RegisterRequestSigner(L);
  RegisterPrefabLoader(L);
  RegisterContentLoader(L);
  RegisterZipExtractor(L);
  RegisterResumableDownloader(L);
  RegisterHttpMessageClient(L);
  RegisterDownloadWorker(L);
}

}  // namespace content
