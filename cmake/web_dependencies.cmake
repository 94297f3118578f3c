# The web build's stand-ins for the find_package() targets of the native build. Debian's package
# configs describe the host (a 64-bit fmt, -isystem /usr/include with the host's libc headers),
# so the header-only libraries are reached through a folder of links to just their own header
# folders, and SQLite is the amalgamation in third_party/sqlite/, built into the binary.
enable_language(C)

set(web_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(folder glm fmt nlohmann stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "the web build needs the headers in /usr/include/${folder} (tools/setup.sh installs them)")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${web_headers}/${folder} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_headers})
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
target_include_directories(fmt::fmt-header-only SYSTEM INTERFACE ${web_headers})
target_compile_definitions(fmt::fmt-header-only INTERFACE FMT_HEADER_ONLY=1)
# Without pthreads the store writes on the caller (platform/store.hpp), so nothing links threads.
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(fixbench_sqlite STATIC ${CMAKE_SOURCE_DIR}/third_party/sqlite/sqlite3.c)
target_include_directories(fixbench_sqlite SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/third_party/sqlite)
# One process, one thread, no extensions: locking and mutexes have nothing to guard.
target_compile_definitions(fixbench_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(fixbench_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS fixbench_sqlite)

# Every object catches what the engine's readers throw (JSON, numbers): catching is off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
