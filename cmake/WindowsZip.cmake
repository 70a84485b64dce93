# SPDX-License-Identifier: GPL-3.0-or-later
# velkamorin-<version>-windows.zip: the two stripped programs and their German README, side by
# side, to unpack anywhere (`cmake --build --preset windows --target windows_zip`).
find_program(VELKAMORIN_ZIP zip REQUIRED)
set(zip_name velkamorin-${PROJECT_VERSION}-windows)
set(zip_stage ${PROJECT_BINARY_DIR}/${zip_name})
set(zip_file ${PROJECT_BINARY_DIR}/${zip_name}.zip)
add_custom_command(
  OUTPUT ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_stage} ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_stage}
  COMMAND ${CMAKE_STRIP} -o ${zip_stage}/velkamorin.exe $<TARGET_FILE:velkamorin>
  COMMAND ${CMAKE_STRIP} -o ${zip_stage}/velkamorin-cli.exe $<TARGET_FILE:velkamorin-cli>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/README-windows.txt ${zip_stage}/
  COMMAND ${VELKAMORIN_ZIP} -q -X -j ${zip_file} ${zip_stage}/velkamorin.exe ${zip_stage}/velkamorin-cli.exe
          ${zip_stage}/README-windows.txt
  DEPENDS velkamorin velkamorin-cli ${PROJECT_SOURCE_DIR}/dist/README-windows.txt
  COMMENT "Packing ${zip_name}.zip"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${zip_file})
