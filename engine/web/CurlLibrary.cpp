// libcurl, loaded on first use. Linking it brings some twenty-five libraries (TLS, Kerberos,
// LDAP, SSH, IDN, ...) that every start would map and relocate, while most runs make their first
// web request late or never. These definitions stand in for the library's entry points the engine
// and the host call; each loads libcurl once and forwards. When it cannot be loaded, every call
// fails the way libcurl reports a failure (a null handle, CURLE_FAILED_INIT), and the error text
// names the cause.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

namespace {

struct Curl {
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  curl_version_info_data* (*version_info)(CURLversion) = nullptr;
  std::string error;  // why the library is not there; empty when it is
};

template <class F>
bool Bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

const Curl& Library() {
  static const Curl curl = [] {
    Curl c;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      c.error = std::string("libcurl could not be loaded: ") + (why ? why : "unknown error");
      return c;
    }
    const bool all = Bind(library, "curl_global_init", c.global_init) && Bind(library, "curl_easy_init", c.easy_init) &&
                     Bind(library, "curl_easy_setopt", c.easy_setopt) && Bind(library, "curl_easy_perform", c.easy_perform) &&
                     Bind(library, "curl_easy_cleanup", c.easy_cleanup) && Bind(library, "curl_easy_getinfo", c.easy_getinfo) &&
                     Bind(library, "curl_easy_strerror", c.easy_strerror) && Bind(library, "curl_slist_append", c.slist_append) &&
                     Bind(library, "curl_slist_free_all", c.slist_free_all) && Bind(library, "curl_multi_init", c.multi_init) &&
                     Bind(library, "curl_multi_add_handle", c.multi_add_handle) &&
                     Bind(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                     Bind(library, "curl_multi_perform", c.multi_perform) && Bind(library, "curl_multi_info_read", c.multi_info_read) &&
                     Bind(library, "curl_multi_cleanup", c.multi_cleanup) && Bind(library, "curl_version_info", c.version_info);
    if (!all) c = Curl{.error = "libcurl could not be loaded: an entry point is missing"};
    return c;
  }();
  return curl;
}

bool Loaded() { return Library().error.empty(); }

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return Loaded() ? Library().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return Loaded() ? Library().easy_init() : nullptr; }

// Every option takes one value whose type its number's range names, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!handle || !Loaded()) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) result = Library().easy_setopt(handle, option, va_arg(args, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT) result = Library().easy_setopt(handle, option, va_arg(args, void*));
  else if (option < CURLOPTTYPE_OFF_T) result = Library().easy_setopt(handle, option, va_arg(args, void (*)()));
  else if (option < CURLOPTTYPE_BLOB) result = Library().easy_setopt(handle, option, va_arg(args, curl_off_t));
  else result = Library().easy_setopt(handle, option, va_arg(args, void*));
  va_end(args);
  return result;
}

CURLcode curl_easy_perform(CURL* handle) {
  if (!handle || !Loaded()) return CURLE_FAILED_INIT;
  return Library().easy_perform(handle);
}

void curl_easy_cleanup(CURL* handle) {
  if (handle && Loaded()) Library().easy_cleanup(handle);
}

// Every query fills one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!handle || !Loaded()) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list args;
  va_start(args, info);
  const CURLcode result = Library().easy_getinfo(handle, info, va_arg(args, void*));
  va_end(args);
  return result;
}

const char* curl_easy_strerror(CURLcode code) {
  return Loaded() ? Library().easy_strerror(code) : Library().error.c_str();
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Loaded() ? Library().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list && Loaded()) Library().slist_free_all(list);
}

CURLM* curl_multi_init() { return Loaded() ? Library().multi_init() : nullptr; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return multi && handle && Loaded() ? Library().multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return multi && handle && Loaded() ? Library().multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  if (!multi || !Loaded()) {
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
  }
  return Library().multi_perform(multi, running);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  if (!multi || !Loaded()) {
    if (queued) *queued = 0;
    return nullptr;
  }
  return Library().multi_info_read(multi, queued);
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return multi && Loaded() ? Library().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

curl_version_info_data* curl_version_info(CURLversion version) {
  return Loaded() ? Library().version_info(version) : nullptr;
}

}  // extern "C"
