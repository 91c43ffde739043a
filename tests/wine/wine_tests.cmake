# The Windows build's tests, run by CTest on this machine with each program
# under Wine (`ctest --preset windows`). Each group of them has a wineserver
# of its own, and they take turns with the `wine` lock; POSIX tests may run
# beside them.
find_program(QUILLFEN_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(harness ${PROJECT_SOURCE_DIR}/tests/wine)

# The checks of the Windows build share one prefix, made and registered by a
# fixture before the first of them and removed after the last; each holds
# the lock while it runs, as its hosts and registry changes must not overlap.
set(wine_check ${QUILLFEN_PYTHON} ${harness}/wine-check ${PROJECT_BINARY_DIR})
add_test(NAME wine.windows_build.prefix_create COMMAND ${wine_check} prefix-create)
add_test(NAME wine.windows_build.prefix_remove COMMAND ${wine_check} prefix-remove)
set_tests_properties(wine.windows_build.prefix_create PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine.windows_build.prefix_remove PROPERTIES FIXTURES_CLEANUP wine_prefix)
set(windows_build_checks)
foreach(check type-library-slots late-bound-calls host-commands)
  string(REPLACE "-" "_" name ${check})
  add_test(NAME wine.windows_build.${name} COMMAND ${wine_check} ${check})
  list(APPEND windows_build_checks wine.windows_build.${name})
endforeach()
# One test per registration sequence and per fault sweep, as the check names them.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/pyhelpers
          ${QUILLFEN_PYTHON} ${harness}/wine-check ${PROJECT_BINARY_DIR} registration-names
  OUTPUT_VARIABLE registration_checks OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tests/pyhelpers/quillfen_testing/registration_check.py)
string(REPLACE "\n" ";" registration_checks "${registration_checks}")
foreach(check IN LISTS registration_checks)
  add_test(NAME wine.windows_build.registration.${check} COMMAND ${wine_check} registration ${check})
  list(APPEND windows_build_checks wine.windows_build.registration.${check})
endforeach()
# Every end-to-end scenario that applies to Windows, and the Windows-only ones.
foreach(kind e2e wine)
  file(GLOB folders CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${kind}/scenarios/*/scenario.json)
  foreach(folder IN LISTS folders)
    get_filename_component(folder ${folder} DIRECTORY)
    quillfen_scenario_applies(${folder} windows applies)
    if(applies)
      get_filename_component(name ${folder} NAME)
      add_test(NAME wine.windows_build.${kind}.${name} COMMAND ${wine_check} scenario ${folder})
      list(APPEND windows_build_checks wine.windows_build.${kind}.${name})
    endif()
  endforeach()
endforeach()
add_test(NAME wine.host_call_sweep COMMAND ${QUILLFEN_PYTHON} ${harness}/sweep-wine ${PROJECT_BINARY_DIR})
# The release ZIP is made first, then its files and the version resources of
# the exes in it are checked.
add_test(NAME wine.make_package
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
add_test(NAME wine.release_package
  COMMAND ${QUILLFEN_PYTHON} ${harness}/check-package ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(wine.make_package PROPERTIES FIXTURES_SETUP release_zip LABELS wine)
set_tests_properties(wine.release_package PROPERTIES FIXTURES_REQUIRED "release_zip;wine_prefix")
# The pages a user unzips link only to what the ZIP holds.
add_test(NAME docs.package_links
  COMMAND ${QUILLFEN_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/check-docs
          --zip ${QUILLFEN_PACKAGE_ZIP})
set_tests_properties(docs.package_links PROPERTIES FIXTURES_REQUIRED release_zip LABELS docs)
# Quillfen.exe on a pseudo-terminal, writing through WriteConsoleW.
add_test(NAME wine.console COMMAND ${QUILLFEN_PYTHON} ${harness}/console-wine ${PROJECT_BINARY_DIR})
# Repeated runs that release many item and annotations objects, each hang a
# failure: about two minutes (QUILLFEN_SOAK_SECONDS sets the budget).
add_test(NAME wine.soak COMMAND ${QUILLFEN_PYTHON} ${harness}/soak-wine ${PROJECT_BINARY_DIR})
# Runs of every kind with Wine's RPC trace on the host: none may withdraw an
# interface's registration, which is where Wine deadlocks (see
# hostsim/server/interface_keep_alive.h).
add_test(NAME wine.registrations_held
  COMMAND ${QUILLFEN_PYTHON} ${harness}/soak-wine ${PROJECT_BINARY_DIR} --runs 10 --seed 1
          --watch-registrations)

set_tests_properties(${windows_build_checks} wine.windows_build.prefix_create wine.windows_build.prefix_remove
  wine.release_package wine.console wine.registrations_held PROPERTIES TIMEOUT 300 LABELS wine RESOURCE_LOCK wine)
set_tests_properties(wine.host_call_sweep PROPERTIES TIMEOUT 900 LABELS "wine;sweep" RESOURCE_LOCK wine)
set_tests_properties(wine.soak PROPERTIES TIMEOUT 300 LABELS soak RESOURCE_LOCK wine)
# The sweep, the console check and the package's exes need no prefix of their
# own: they run in the checks' one, which saves making three.
set_tests_properties(${windows_build_checks} wine.host_call_sweep wine.console PROPERTIES FIXTURES_REQUIRED wine_prefix)
set_tests_properties(wine.host_call_sweep wine.console wine.release_package PROPERTIES
  ENVIRONMENT QUILLFEN_WINE_PREFIX=${PROJECT_BINARY_DIR}/wine-tests/prefix)

quillfen_python_path()
