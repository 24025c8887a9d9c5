# The version that a build names, SCHOOL_RECORDS_VERSION: the project's,
# and, where the changelog has notes under "Unreleased", the commit's as
# well (1.0.0+unreleased.e6111bf, or 1.0.0+unreleased.nogit where git
# cannot tell), so that a build between two releases never passes for the
# last one. The same commit gives the same version wherever it is built.
# The build is configured again when the changelog or the commit changes.
set(changelog_file ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${changelog_file})
file(READ ${changelog_file} changelog_text)

# The notes between "## Unreleased" and the next heading of a release.
set(unreleased_notes "")
string(FIND "${changelog_text}" "\n## Unreleased\n" unreleased_at)
if(unreleased_at GREATER_EQUAL 0)
  math(EXPR notes_at "${unreleased_at} + 15")
  string(SUBSTRING "${changelog_text}" ${notes_at} -1 unreleased_notes)
  string(FIND "${unreleased_notes}" "\n## " next_release_at)
  if(next_release_at GREATER_EQUAL 0)
    string(SUBSTRING "${unreleased_notes}" 0 ${next_release_at}
                     unreleased_notes)
  endif()
  string(STRIP "${unreleased_notes}" unreleased_notes)
endif()

set(SCHOOL_RECORDS_VERSION ${PROJECT_VERSION})
if(NOT unreleased_notes STREQUAL "")
  set(commit nogit)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE head
      RESULT_VARIABLE head_status
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_dir
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_status EQUAL 0 AND NOT head STREQUAL "")
      set(commit ${head})
      # A new commit moves HEAD, its branch's ref or the packed refs.
      foreach(moved HEAD packed-refs)
        if(EXISTS ${git_dir}/${moved})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                 ${git_dir}/${moved})
        endif()
      endforeach()
      execute_process(
        COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE branch
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT branch STREQUAL "" AND EXISTS ${git_dir}/${branch})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                               ${git_dir}/${branch})
      endif()
    endif()
  endif()
  set(SCHOOL_RECORDS_VERSION ${PROJECT_VERSION}+unreleased.${commit})
endif()
