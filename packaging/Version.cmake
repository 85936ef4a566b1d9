# The package's version and date from git.
#
#   vexaro_package_version(VERSION_VAR DATE_VAR COMMIT_VAR [DAY_VAR])
#
# A commit tagged vX.Y gives X.Y; N commits after such a tag give X.Y+gitN.HASH.
# Without a tag the version counts the commits of the history and comes before
# the project's own version V (project() in CMakeLists.txt): V~gitN.HASH. A
# shallow clone does not know how many commits came before, and gives
# V~git0.HASH; outside a git checkout the version is V. The date is the
# commit's (RFC 2822, as a Debian changelog writes it), so that a package built
# twice from one commit is the same; DAY_VAR gets its day as YYYY-MM-DD, as a
# manual page's header names it.
#
# Also runs as a script: cmake -DSOURCE_DIR=. -P packaging/Version.cmake

function(vexaro_git OUT)
  execute_process(COMMAND git ${ARGN} WORKING_DIRECTORY "${_vexaro_source}"
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    set(${OUT} "${out}" PARENT_SCOPE)
  else()
    set(${OUT} "" PARENT_SCOPE)
  endif()
endfunction()

function(vexaro_package_version VERSION_VAR DATE_VAR COMMIT_VAR)
  set(version "${PROJECT_VERSION}")
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP day "%Y-%m-%d" UTC)
  set(commit "")
  vexaro_git(commit rev-parse --short=7 HEAD)
  if(commit)
    vexaro_git(date log -1 --format=%cD HEAD)
    vexaro_git(day log -1 --format=%cd --date=short HEAD)
    vexaro_git(described describe --tags --long --abbrev=7 --match "v[0-9]*" HEAD)
    vexaro_git(shallow rev-parse --is-shallow-repository)
    if(described MATCHES "^v([0-9][0-9A-Za-z.+~]*)-([0-9]+)-g([0-9a-f]+)$")
      set(version "${CMAKE_MATCH_1}")
      if(NOT CMAKE_MATCH_2 EQUAL 0)
        string(APPEND version "+git${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
    elseif(shallow STREQUAL "true")
      message(WARNING "A shallow clone does not tell how many commits came before: version ${version}~git0.${commit}")
      string(APPEND version "~git0.${commit}")
    else()
      vexaro_git(count rev-list --count HEAD)
      string(APPEND version "~git${count}.${commit}")
    endif()
  endif()
  set(${VERSION_VAR} "${version}" PARENT_SCOPE)
  set(${DATE_VAR} "${date}" PARENT_SCOPE)
  if(ARGC GREATER 3)
    set(${ARGV3} "${day}" PARENT_SCOPE)
  endif()
  if(NOT commit)
    set(commit "unknown (not a git checkout)")
  endif()
  set(${COMMIT_VAR} "${commit}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(_vexaro_source "${SOURCE_DIR}")
  file(STRINGS "${SOURCE_DIR}/CMakeLists.txt" project_line REGEX "^project\\(Vexaro VERSION")
  string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" PROJECT_VERSION "${project_line}")
  vexaro_package_version(version date commit)
  message("${version}")
else()
  set(_vexaro_source "${PROJECT_SOURCE_DIR}")
endif()
