# A QML module of the application: C++ types exposed to QML plus .qml files,
# embedded under ":/qt/qml/<uri path>/". Its plugin is linked statically;
# linking `<target>plugin` (done by whoever uses the module) registers the
# module in any program, so
#   import <uri>
# works once the engine has the import path QmlImports::addTo gives it.
#
#   taldo_qml_module(<target> URI <uri> QML_DIR <folder under the project>
#                    [RECURSE] [SKIP <subfolders of QML_DIR>...]
#                    [SOURCES <C++ files under src/>...] [DEPS <libraries>...])
#
# With RECURSE the .qml files of every subfolder belong to the module too
# (except the SKIP ones); every file is a type named after the file alone,
# whatever its folder, so names must be unique across the module.
#
# When <target> exists already (a library made by taldo_library) it becomes
# the module's backing library: the C++ types it declares with QML_ELEMENT
# are registered. Otherwise a static library of SOURCES is made, and those
# files belong to it alone: leave them out of the library whose folder holds
# them (taldo_library's EXCLUDE).
function(taldo_qml_module target)
  cmake_parse_arguments(ARG "RECURSE" "URI;QML_DIR" "SOURCES;DEPS;SKIP" ${ARGN})
  set(root "${PROJECT_SOURCE_DIR}/${ARG_QML_DIR}")
  if(ARG_RECURSE)
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS "${root}/*.qml")
  else()
    file(GLOB qml_files CONFIGURE_DEPENDS "${root}/*.qml")
  endif()
  foreach(skipped IN LISTS ARG_SKIP)
    list(FILTER qml_files EXCLUDE REGEX "^${root}/${skipped}/")
  endforeach()
  string(REPLACE "." "/" uri_path "${ARG_URI}")

  set(source_dirs)
  if(TARGET ${target})
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.h$")
  else()
    add_library(${target} STATIC)
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
      list(APPEND sources "${PROJECT_SOURCE_DIR}/src/${source}")
    endforeach()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  endif()
  foreach(source IN LISTS sources)
    get_filename_component(dir "${source}" DIRECTORY)
    list(APPEND source_dirs "${dir}")
  endforeach()

  # The .qml files live outside the calling folder: their bare names put them
  # at the top of the module.
  foreach(file IN LISTS qml_files)
    get_filename_component(name "${file}" NAME)
    set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
  endforeach()
  if(ARG_SOURCES)
    set(module_sources SOURCES ${sources})
  endif()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${uri_path}"
    QML_FILES ${qml_files}
    ${module_sources})
  # The C++ that qmlcachegen makes of each .qml file, in batches too: every
  # file parses the same QML engine headers.
  get_target_property(module_sources ${target} SOURCES)
  list(FILTER module_sources INCLUDE REGEX "/\\.rcc/qmlcache/.+_(qml|js|mjs)\\.cpp$")
  taldo_batch_sources(${target} ROOT "${CMAKE_CURRENT_BINARY_DIR}/.rcc/qmlcache" RELATIVE
    FILES ${module_sources})
  # The generated type registration includes each header by its bare name.
  list(REMOVE_DUPLICATES source_dirs)
  target_include_directories(${target} PRIVATE ${source_dirs})
  target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick ${ARG_DEPS})
endfunction()
