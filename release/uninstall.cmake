# Removes what an install put in place, as its manifest lists it, and then
# each folder that is left empty, up to the folder that held them all (the
# prefix), which stays:
#   cmake -DMANIFEST=build-plain/install_manifest.txt -P release/uninstall.cmake
# or cmake --build build-plain --target uninstall. A file already gone is
# passed over; a folder that holds anything else is kept.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "There is no ${MANIFEST}: install first, or name the "
                      "manifest of the install to undo.")
endif()
file(STRINGS "${MANIFEST}" installed)
if(NOT installed)
  return()
endif()

# The folder that holds every file installed.
list(GET installed 0 top)
get_filename_component(top "${top}" DIRECTORY)
foreach(path IN LISTS installed)
  while(NOT path MATCHES "^${top}/")
    get_filename_component(top "${top}" DIRECTORY)
  endwhile()
endforeach()

foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    message(STATUS "Removed: ${path}")
  endif()
endforeach()

# Each folder on the way up from a file to the top, while it is empty.
foreach(path IN LISTS installed)
  get_filename_component(folder "${path}" DIRECTORY)
  while(IS_DIRECTORY "${folder}" AND NOT folder STREQUAL top)
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed the empty folder: ${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
