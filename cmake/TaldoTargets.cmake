# One library per source folder group. Sources are globbed so that adding a
# file needs no edit here; a library without sources yet is an interface
# target, so dependants link it all the same. EXCLUDE lists files (relative
# to src/) that another target builds, such as a QML module's C++ types.
function(taldo_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/src/app/main\\.cpp$")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/src/${excluded}")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    taldo_batch_sources(${name} ROOT "${PROJECT_SOURCE_DIR}/src" FILES ${cpp})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Compiles a target's .cpp files in batches: one generated file per batch
# includes up to TALDO_BATCH_SIZE files of one folder, so the headers they
# share (Qt, the record coding templates, nlohmann-json) are parsed, and their
# inline code generated and instrumented, once per batch rather than once per
# file. That is most of what a build costs under the sanitizers. A diagnostic
# still names the source file and its line. Files of one batch share a
# translation unit: names at namespace scope that a .cpp keeps to itself
# (anonymous namespaces, static functions) must differ between the files of a
# folder. With TALDO_BATCH_SIZE 0 or 1 each file is compiled on its own.
#
#   taldo_batch_sources(<target> ROOT <dir> [RELATIVE] [SIZE <n>] FILES <files>...)
#
# The batch files include each file by its path below ROOT, found through the
# include path (ROOT is one of the target's include directories), or with
# RELATIVE by its path from the batch file (for files the build generates).
# Either way nothing names the checkout, so the compiler cache serves the
# batches to every clone of the tree. SIZE, when given, is the largest batch
# instead of TALDO_BATCH_SIZE (which, at 0 or 1, still turns batches off).
set(TALDO_BATCH_SIZE 40 CACHE STRING "Source files of one folder compiled together as one translation unit")
function(taldo_batch_sources target)
  cmake_parse_arguments(ARG "RELATIVE" "ROOT;SIZE" "FILES" ${ARGN})
  if(TALDO_BATCH_SIZE LESS 2)
    return()
  endif()
  if(NOT ARG_SIZE)
    set(ARG_SIZE ${TALDO_BATCH_SIZE})
  endif()
  set(folders)
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}")
  set(batches)
  foreach(folder IN LISTS folders)
    set(in_folder)
    foreach(file IN LISTS ARG_FILES)
      get_filename_component(file_folder "${file}" DIRECTORY)
      if(file_folder STREQUAL folder)
        list(APPEND in_folder "${file}")
      endif()
    endforeach()
    list(LENGTH in_folder count)
    if(count LESS 2)
      continue()
    endif()
    list(SORT in_folder)
    # A folder larger than a batch is cut into batches of even size.
    math(EXPR batch_count "(${count} + ${ARG_SIZE} - 1) / ${ARG_SIZE}")
    math(EXPR per_batch "(${count} + ${batch_count} - 1) / ${batch_count}")
    file(RELATIVE_PATH folder_name "${ARG_ROOT}" "${folder}")
    string(REGEX REPLACE "[^A-Za-z0-9]+" "_" folder_name "${folder_name}")
    set(index 0)
    set(content "")
    set(taken 0)
    foreach(file IN LISTS in_folder)
      if(ARG_RELATIVE)
        file(RELATIVE_PATH included "${batch_dir}" "${file}")
      else()
        file(RELATIVE_PATH included "${ARG_ROOT}" "${file}")
      endif()
      string(APPEND content "#include \"${included}\"\n")
      math(EXPR taken "${taken} + 1")
      if(taken EQUAL per_batch)
        set(batch "${batch_dir}/${folder_name}_${index}.cpp")
        file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated: compiled as one translation unit.\n${content}")
        list(APPEND batches "${batch}")
        math(EXPR index "${index} + 1")
        set(content "")
        set(taken 0)
      endif()
    endforeach()
    if(taken GREATER 0)
      set(batch "${batch_dir}/${folder_name}_${index}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated: compiled as one translation unit.\n${content}")
      list(APPEND batches "${batch}")
    endif()
    set_source_files_properties(${in_folder} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  # GCC warns of a type of an anonymous namespace inside another type (such
  # as a coroutine's frame) unless the main file declares it, which a batch
  # file never does: the warning is about headers, and these are not.
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS
    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_sources(${target} PRIVATE ${batches})
endfunction()
