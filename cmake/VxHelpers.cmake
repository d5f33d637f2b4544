# Warnings in the project's own code are errors: clang-19, the compiler every
# build uses, reports none in it, so a new one stops the build it came from
# (CI's included) instead of going by unread. Another compiler, tried through
# scripts/build's VX_CXX, warns in other ways: there they stay warnings. So do
# they in scripts/sanitize's folder, whose flags (-O1, the sanitizers) are not
# checked against a warning-free build: a warning there must not cost the run.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(VX_WERROR_DEFAULT ON)
else()
  set(VX_WERROR_DEFAULT OFF)
endif()
option(VX_WERROR "Treat compiler warnings in the project's own targets as errors" ${VX_WERROR_DEFAULT})

# Shared compile settings for every target of the project.
function(vx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# Every AUTOMOC target runs moc through a wrapper that leaves out the system
# include folders (see cmake/moc_own_headers.sh.in): the same output, in a
# fraction of the time. Call once, after all targets are made.
function(vx_fast_moc_for_all_targets)
  get_target_property(real Qt6::moc IMPORTED_LOCATION)
  if(NOT real)
    get_target_property(configs Qt6::moc IMPORTED_CONFIGURATIONS)
    list(GET configs 0 config)
    get_target_property(real Qt6::moc IMPORTED_LOCATION_${config})
  endif()
  if(NOT real OR NOT EXISTS "${real}")
    return()
  endif()
  set(VX_MOC_REAL "${real}")
  set(VX_MOC_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(VX_MOC_BINARY_DIR "${PROJECT_BINARY_DIR}")
  set(wrapper "${PROJECT_BINARY_DIR}/moc_own_headers.sh")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_own_headers.sh.in" "${wrapper}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(dirs "${PROJECT_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
  endwhile()
endfunction()
