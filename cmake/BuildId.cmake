# Writes OUT (a header defining ORVIK_BUILD_ID) from the source tree's commit and, when the tree
# has changes, a digest of them, so two builds from different code never share an id. Rewrites
# the header only when the id changes, so an unchanged tree recompiles nothing.
#   cmake -DSRC=<source dir> -DOUT=<header> -P BuildId.cmake
set(id "unversioned")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} rev-parse --short=12 HEAD WORKING_DIRECTORY ${SRC}
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND head)
    set(id ${head})
    execute_process(COMMAND ${GIT} diff HEAD -- src assets ":!*.md" WORKING_DIRECTORY ${SRC}
                    OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND changes)
      string(SHA1 digest "${changes}")
      string(SUBSTRING ${digest} 0 10 digest)
      set(id "${id}+${digest}")
    endif()
  endif()
endif()
set(text "#pragma once\n#define ORVIK_BUILD_ID \"${id}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
