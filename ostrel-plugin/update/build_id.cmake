# Script mode: writes OUTPUT with the build identifier, the short revision
# of SOURCE_DIR's git checkout unless BUILD_ID gives one ("unknown" when
# there is neither), and rewrites it only when it changed, so that a build
# at the same revision compiles nothing again.
if(BUILD_ID STREQUAL "")
  execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=8 HEAD
    OUTPUT_VARIABLE BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR BUILD_ID STREQUAL "")
    set(BUILD_ID "unknown")
  endif()
endif()
set(content "#pragma once
namespace ostrel {
inline constexpr char kBuildId[] = \"${BUILD_ID}\";
// Appended right after the build identifier; empty in this build.
inline constexpr char kBuildSuffix[] = \"\";
}
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
