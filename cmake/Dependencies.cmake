# Every outside library the host links, as one imported target each.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
# libcurl is loaded on first use (engine/web/CurlLibrary.cpp); the build takes its headers only.
add_library(CurlHeaders INTERFACE)
target_include_directories(CurlHeaders SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Protobuf REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# The stand-ins (engine/, sim/) read their JSON formats with nlohmann-json; the host's own code
# uses core's JSON.
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

add_library(reelhost_luajit INTERFACE)
target_link_libraries(reelhost_luajit INTERFACE PkgConfig::LUAJIT)
add_library(reelhost::luajit ALIAS reelhost_luajit)

# lua-cjson ships a static library per Lua version; the 5.1 one matches LuaJIT's API.
find_library(LUA_CJSON_LIBRARY NAMES lua5.1-cjson REQUIRED)
find_path(LUA_CJSON_INCLUDE_DIR lua-cjson.h PATHS /usr/include/lua5.1 REQUIRED)
add_library(reelhost_cjson INTERFACE)
target_link_libraries(reelhost_cjson INTERFACE ${LUA_CJSON_LIBRARY} PkgConfig::LUAJIT)
target_include_directories(reelhost_cjson SYSTEM INTERFACE ${LUA_CJSON_INCLUDE_DIR})
add_library(reelhost::cjson ALIAS reelhost_cjson)

add_library(reelhost_protobuf INTERFACE)
target_link_libraries(reelhost_protobuf INTERFACE protobuf::libprotobuf protobuf::libprotoc)
add_library(reelhost::protobuf ALIAS reelhost_protobuf)
