# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source, script or build file of the project does not say its
# licence at its top: an SPDX line on the first line, or the second after a
# "#!" line. CMakePresets.json, whose JSON holds no comment, has it beside it
# in CMakePresets.json.license.
set(line "SPDX-License-Identifier: GPL-3.0-or-later")
set(files ${ROOT}/CMakeLists.txt ${ROOT}/.ci/run ${ROOT}/CMakePresets.json.license)
foreach(folder app bench cmake commands fuzz model platform run sample scripts tests ui view)
  file(GLOB_RECURSE found
    ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cmake
    ${ROOT}/${folder}/CMakeLists.txt ${ROOT}/${folder}/*.sh ${ROOT}/${folder}/*.py
    ${ROOT}/${folder}/*.in)
  list(APPEND files ${found})
endforeach()
set(missing)
foreach(file IN LISTS files)
  file(STRINGS ${file} top LIMIT_COUNT 2)
  string(FIND "${top}" "${line}" at)
  if(at EQUAL -1)
    file(RELATIVE_PATH name ${ROOT} ${file})
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n" text)
  message(FATAL_ERROR "no \"${line}\" at the top of:\n${text}")
endif()
