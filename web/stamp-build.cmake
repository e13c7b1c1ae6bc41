# Writes the site's service worker with the build's stamp: a digest of every file it keeps offline, so any change
# to the page, the program, the content or the icons is a new build to the players' browsers.
#   cmake -DSITE=build/web/site -DTEMPLATE=web/sw.js -P web/stamp-build.cmake
# A deploy runs it after copying the files in (the browser test does so to play an update).
if(NOT SITE OR NOT TEMPLATE)
  message(FATAL_ERROR "stamp-build: give -DSITE=<site folder> -DTEMPLATE=<web/sw.js>")
endif()
set(files index.html page.js geardash.js geardash.wasm geardash.data manifest.webmanifest icon.svg icon-192.png
    icon-512.png icon-maskable-512.png)
set(digests "")
foreach(file ${files})
  if(NOT EXISTS "${SITE}/${file}")
    message(FATAL_ERROR "stamp-build: ${SITE}/${file} is missing; the site is not whole")
  endif()
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 GD_BUILD)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
message(STATUS "web: build ${GD_BUILD}")
