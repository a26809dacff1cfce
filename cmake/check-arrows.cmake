cmake_minimum_required(VERSION 3.25)

# Fails the build when a source file includes from a folder that its own folder may not reach.
# Arrows point down: core knows no feature and no platform adapter, features know core, the
# platform interfaces and the features listed for them, and only host/ and shell/ put
# everything together. Run by the build as
#   cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P check-arrows.cmake
# A file's includes of its own folder are always allowed.

# What each folder may include from, beside itself. "platform" means every platform header;
# core reaches only the platform interfaces and plain helpers named below.
set(may_core "")
set(may_platform core)
set(may_notifications core platform)
set(may_security core platform)
set(may_money core platform)
set(may_vehicles core platform)
set(may_calendar core platform)
set(may_documents core platform)
set(may_search core platform calendar documents money vehicles)
set(may_home core platform calendar documents money vehicles)
set(may_onboarding core platform money notifications security)
set(may_profile core platform documents notifications security)
set(may_shell core platform calendar documents home money notifications onboarding profile search security vehicles)
set(may_host core platform calendar documents home money notifications onboarding profile search security shell vehicles)
set(may_agent core platform notifications)
set(may_scanreader core platform)

# The platform headers that core may include: interfaces (no adapter behind them is named)
# and plain helpers over files.
set(core_platform_headers
  atomicfile.h deviceauthenticator.h filedialogs.h notificationfacility.h notificationschedule.h
  preferencefile.h preferencestore.h regularfile.h securestore.h)

# Known crossings that are being removed; each entry is "file -> include".
# Known crossings, each "file -> include": none.
set(allowed_crossings "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT DEFINED may_${folder})
    list(APPEND faults "${source}: the folder ${folder}/ has no rule in cmake/check-arrows.cmake")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(target STREQUAL folder OR "${source} -> ${included}" IN_LIST allowed_crossings)
      continue()
    endif()
    if(folder STREQUAL "core" AND target STREQUAL "platform")
      get_filename_component(header "${included}" NAME)
      if(header IN_LIST core_platform_headers)
        continue()
      endif()
      list(APPEND faults "${source} includes ${included}: core may name only the platform's interfaces")
      continue()
    endif()
    if(NOT target IN_LIST may_${folder})
      list(APPEND faults "${source} includes ${included}: ${folder}/ may not reach ${target}/")
    endif()
  endforeach()
endforeach()

# Core's QML names no type that a feature or the shell defines (QML has no includes to check).
file(GLOB feature_qml RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*/*.qml)
set(feature_types "")
foreach(file ${feature_qml})
  if(NOT file MATCHES "^core/")
    get_filename_component(type "${file}" NAME_WE)
    list(APPEND feature_types "${type}")
  endif()
endforeach()
# ...nor a class that a feature's C++ declares (its QML types are among them).
file(GLOB feature_headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*/*.h)
foreach(file ${feature_headers})
  if(NOT file MATCHES "^(core|platform)/")
    file(STRINGS ${SOURCE_DIR}/${file} classes REGEX "^class [A-Za-z_][A-Za-z0-9_]*[ :{]")
    foreach(line ${classes})
      string(REGEX REPLACE "^class ([A-Za-z_][A-Za-z0-9_]*).*" "\\1" type "${line}")
      list(APPEND feature_types "${type}")
    endforeach()
  endif()
endforeach()
file(GLOB core_qml RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*.qml)
foreach(file ${core_qml})
  file(READ ${SOURCE_DIR}/${file} text)
  foreach(type ${feature_types})
    if(text MATCHES "(^|[^A-Za-z0-9_])${type}([^A-Za-z0-9_]|$)")
      list(APPEND faults "${file} names ${type}: core's QML may not name a feature's or the shell's types")
    endif()
  endforeach()
endforeach()

# Every .cpp and .qml of the library's folders is listed in its folder's sources.cmake.
if(LISTED)
  file(READ ${LISTED} listed)
  foreach(folder ${APP_FOLDERS})
    file(GLOB on_disk RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.qml)
    foreach(file ${on_disk})
      if(NOT file IN_LIST listed)
        list(APPEND faults "${file} is not listed in ${folder}/sources.cmake")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the folders' arrows (cmake/check-arrows.cmake):\n  ${text}")
endif()
