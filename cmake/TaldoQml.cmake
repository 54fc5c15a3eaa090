# A QML module of the application: a static library of C++ types exposed to
# QML plus the .qml files of one folder, embedded under ":/qt/qml/<uri path>/".
# Its plugin is linked statically; linking `<target>plugin` (done by whoever
# uses the module) registers the module in any program, so
#   import <uri>
# works once the engine has the import path QmlImports::addTo gives it.
#
#   taldo_qml_module(<target> URI <uri> QML_DIR <folder under the project>
#                    [SOURCES <C++ files under src/>...] [DEPS <libraries>...])
#
# The C++ sources of a module belong to it alone: leave them out of the
# library whose folder holds them (taldo_library's EXCLUDE).
function(taldo_qml_module target)
  cmake_parse_arguments(ARG "" "URI;QML_DIR" "SOURCES;DEPS" ${ARGN})
  file(GLOB qml_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_QML_DIR}/*.qml")
  string(REPLACE "." "/" uri_path "${ARG_URI}")
  add_library(${target} STATIC)
  set(sources)
  set(source_dirs)
  foreach(source IN LISTS ARG_SOURCES)
    list(APPEND sources "${PROJECT_SOURCE_DIR}/src/${source}")
    get_filename_component(dir "${PROJECT_SOURCE_DIR}/src/${source}" DIRECTORY)
    list(APPEND source_dirs "${dir}")
  endforeach()
  # The .qml files live outside the calling folder: their bare names put them
  # at the top of the module.
  foreach(file IN LISTS qml_files)
    get_filename_component(name "${file}" NAME)
    set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
  endforeach()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${uri_path}"
    QML_FILES ${qml_files}
    SOURCES ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  # The generated type registration includes each header by its bare name.
  list(REMOVE_DUPLICATES source_dirs)
  target_include_directories(${target} PRIVATE ${source_dirs})
  target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick ${ARG_DEPS})
endfunction()
