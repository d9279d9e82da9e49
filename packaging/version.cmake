# The version, from the repository, chosen so that apt always upgrades:
#
#   at a release tag vX.Y.Z            X.Y.Z
#   N commits after it                 NEXT~dev.N.gHASH
#   before the first release tag       PROJECT_VERSION~dev.N.gHASH (N: every commit)
#
# NEXT is the last release with its last number raised (1.0.0 -> 1.0.1), or
# the version project() declares when that is higher: raising it announces a
# minor or major release. dpkg sorts '~' before anything, even the end of the
# version, so a build between two releases sorts above the last one and below
# the next, and N counts up along the branch (scripts/check-version asserts
# it). Tags of another form (v1.0.0-rc1, v2) are not releases and are skipped.
#
# The version of a copy without its history would be a guess, and a wrong
# guess sorts backwards, so the build stops instead:
#   - a shallow clone: fetch the history (git fetch --unshallow --tags);
#   - an archive made by git archive carries the description of its commit
#     in packaging/archive-version (export-subst, .gitattributes);
#   - any other copy (or an archive of a commit before the first tag): give
#     the version, -DMWMSKT_VERSION=X.Y.Z, which is then used as it is.
#
# Sets MWMSKT_VERSION and MWMSKT_VERSION_DATE (YYYY-MM-DD: the commit's date,
# or SOURCE_DATE_EPOCH's, else today's, for a given version). Run as a script
# from a source folder, it prints the version:
#   cmake -DPROJECT_VERSION=1.0.0 -P packaging/version.cmake

set(release_tags "v[0-9]*.[0-9]*.[0-9]*")
set(not_release_tags "v*[!0-9.]*")
set(description_form "^v([0-9]+)\\.([0-9]+)\\.([0-9]+)(-([0-9]+)-g([0-9a-f]+))?$")

# Splits what git describe says of a commit (vX.Y.Z or vX.Y.Z-N-gHASH) into
# the version.
function(mwmskt_version_of_description description out)
  if(NOT description MATCHES "${description_form}")
    message(FATAL_ERROR "The version: cannot read \"${description}\", which git describe gave.")
  endif()
  set(last "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
  if("${CMAKE_MATCH_5}" STREQUAL "" OR CMAKE_MATCH_5 EQUAL 0)
    # The builds before this commit carried at least the declared version.
    if(PROJECT_VERSION VERSION_GREATER last)
      message(FATAL_ERROR "The version: the release tag v${last} is below the version project() declares "
                          "(${PROJECT_VERSION}), which the builds before it carried: it would sort below them.")
    endif()
    set(${out} "${last}" PARENT_SCOPE)
    return()
  endif()
  math(EXPR raised "${CMAKE_MATCH_3} + 1")
  set(next "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${raised}")
  if(PROJECT_VERSION VERSION_GREATER next)
    set(next "${PROJECT_VERSION}")
  endif()
  set(${out} "${next}~dev.${CMAKE_MATCH_5}.g${CMAKE_MATCH_6}" PARENT_SCOPE)
endfunction()

function(mwmskt_git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${output}" PARENT_SCOPE)
  endif()
endfunction()

set(archive_version ${CMAKE_SOURCE_DIR}/packaging/archive-version)
set(no_history "Give the version (-DMWMSKT_VERSION=X.Y.Z), build from a clone with its history, or from an \
archive made by git archive of a commit at or after a release tag.")

if(NOT "${MWMSKT_VERSION}" STREQUAL "")
  # Given by whoever builds: used as it is.
  if(NOT MWMSKT_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
    message(FATAL_ERROR "The version: MWMSKT_VERSION=\"${MWMSKT_VERSION}\" is not a Debian upstream version.")
  endif()
  string(TIMESTAMP MWMSKT_VERSION_DATE "%Y-%m-%d" UTC)
elseif(EXISTS ${CMAKE_SOURCE_DIR}/.git)
  find_program(GIT_EXECUTABLE git REQUIRED)
  mwmskt_git(shallow rev-parse --is-shallow-repository)
  if(shallow STREQUAL "true")
    message(FATAL_ERROR "The version: this is a shallow clone, whose history may not reach the last release tag, "
                        "so its version would be a guess. Fetch the history first: git fetch --unshallow --tags")
  endif()
  mwmskt_git(described describe --tags --long --match ${release_tags} --exclude ${not_release_tags})
  if(described)
    mwmskt_version_of_description("${described}" MWMSKT_VERSION)
  else()
    mwmskt_git(commits rev-list --count HEAD)
    mwmskt_git(hash rev-parse --short HEAD)
    if(NOT commits OR NOT hash)
      message(FATAL_ERROR "The version: git cannot describe ${CMAKE_SOURCE_DIR}.")
    endif()
    set(MWMSKT_VERSION "${PROJECT_VERSION}~dev.${commits}.g${hash}")
  endif()
  mwmskt_git(MWMSKT_VERSION_DATE show -s --format=%cs HEAD)
  # A commit, a checkout or a new tag configures again, so the version never
  # lags (a worktree's HEAD is not under .git/).
  foreach(path HEAD logs/HEAD packed-refs refs/tags)
    mwmskt_git(file rev-parse --path-format=absolute --git-path ${path})
    if(file AND EXISTS ${file})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endif()
  endforeach()
elseif(EXISTS ${archive_version})
  file(STRINGS ${archive_version} described REGEX "^describe=")
  file(STRINGS ${archive_version} MWMSKT_VERSION_DATE REGEX "^date=")
  string(REGEX REPLACE "^describe=" "" described "${described}")
  string(REGEX REPLACE "^date=" "" MWMSKT_VERSION_DATE "${MWMSKT_VERSION_DATE}")
  if(described MATCHES "Format:" OR described STREQUAL "")
    # Not made by git archive, or of a commit no release tag precedes.
    message(FATAL_ERROR "The version: ${CMAKE_SOURCE_DIR} has no repository, and packaging/archive-version does "
                        "not describe its commit. ${no_history}")
  endif()
  mwmskt_version_of_description("${described}" MWMSKT_VERSION)
else()
  message(FATAL_ERROR "The version: ${CMAKE_SOURCE_DIR} has no repository. ${no_history}")
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${MWMSKT_VERSION}")
else()
  message(STATUS "mWmsKT version ${MWMSKT_VERSION} of ${MWMSKT_VERSION_DATE}")
endif()
