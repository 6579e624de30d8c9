# Every outside library comes from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Protobuf 3.21 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system)
find_package(GTest REQUIRED)

pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(WAVPACK REQUIRED IMPORTED_TARGET wavpack)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
  vorbis vorbisfile vorbisenc libcurl libpng libjpeg zlib
  x11 xrandr xinerama xcursor xext freetype2 fontconfig alsa)

# zita-resampler ships no pkg-config file.
find_path(ZITA_RESAMPLER_INCLUDE_DIR zita-resampler/resampler.h REQUIRED)
find_library(ZITA_RESAMPLER_LIBRARY zita-resampler REQUIRED)
add_library(zita::resampler UNKNOWN IMPORTED)
set_target_properties(zita::resampler PROPERTIES
  IMPORTED_LOCATION "${ZITA_RESAMPLER_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ZITA_RESAMPLER_INCLUDE_DIR}")

if(RACKWEAVE_BUILD_GUI OR RACKWEAVE_BUILD_PLUGINS)
  set(RACKWEAVE_NEED_JUCE ON)
endif()
find_package(JUCE 7.0.5 CONFIG REQUIRED)
