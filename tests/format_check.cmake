# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when any C++ file of the project differs from what clang-format makes of it.
file(GLOB_RECURSE files
  ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h
  ${ROOT}/model/*.cpp ${ROOT}/model/*.h
  ${ROOT}/view/*.cpp ${ROOT}/view/*.h
  ${ROOT}/commands/*.cpp ${ROOT}/commands/*.h
  ${ROOT}/run/*.cpp ${ROOT}/run/*.h
  ${ROOT}/ui/*.cpp ${ROOT}/ui/*.h
  ${ROOT}/app/*.cpp ${ROOT}/app/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/sample/*.cpp ${ROOT}/sample/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format differences:\n${errors}")
endif()
