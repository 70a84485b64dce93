# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ source is not laid out as .clang-format says; `./dev.sh format` lays them out.
# Fails as well when there is no clang-format to ask.
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format not found (${CLANG_FORMAT}): install it (./dev.sh installs it) and configure again")
endif()
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.c ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
                RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Not laid out as .clang-format says (./dev.sh format fixes it):\n${complaints}")
endif()
