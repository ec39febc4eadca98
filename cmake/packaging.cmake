# What is installed, and the packages made of it with CPack: a Debian
# package and a tar.gz of the same tree. scripts/package builds them, with
# MONDLST_PACKAGE on; the Windows zip is put together there as well.
option(MONDLST_PACKAGE
       "Install as the packages want it: the manuals compressed, a Debian changelog" OFF)

install(TARGETS mondlst mondlst-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(MONDLST_PACKAGE)
  # As Debian's own packages are stripped: the compilers' notes in .comment
  # go as well as the symbols (CPACK_STRIP_FILES, below).
  install(CODE "set(mondlst_strip \"${CMAKE_STRIP}\")
                set(mondlst_bin \"${CMAKE_INSTALL_BINDIR}\")")
  install(CODE [[
    foreach(program mondlst mondlst-batch)
      execute_process(COMMAND "${mondlst_strip}" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${mondlst_bin}/${program}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  ]])
endif()

# --- The manuals --------------------------------------------------------------

set(MONDLST_MANUALS man/mondlst.1 man/mondlst-batch.1 man/mondlst.5)
if(MONDLST_PACKAGE)
  # Debian's own tools compress them so: the best compression, and no name
  # or time stamp in the header, so that a build gives the same bytes again.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed "")
  foreach(manual ${MONDLST_MANUALS})
    get_filename_component(name ${manual} NAME)
    set(out ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/${manual} > ${out}
                       DEPENDS ${manual} VERBATIM)
    list(APPEND compressed ${out})
  endforeach()
  add_custom_target(compressed_manuals ALL DEPENDS ${compressed})
  set(MONDLST_INSTALLED_MANUALS ${compressed})
else()
  list(TRANSFORM MONDLST_MANUALS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE
       MONDLST_INSTALLED_MANUALS)
endif()
foreach(manual ${MONDLST_INSTALLED_MANUALS})
  # The section is the name's last digit before any ".gz".
  string(REGEX REPLACE "^.*\\.([0-9])(\\.gz)?$" "\\1" section ${manual})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# --- Completions, licence and samples -------------------------------------------

install(FILES packaging/bash-completion/mondlst packaging/bash-completion/mondlst-batch
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# The licence in Debian's machine-readable form: its copyright line goes to
# the Copyright field, the rest to a License paragraph, each line indented
# and an empty one written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(copyright_line "")
set(licence_text "")
set(in_text FALSE)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright ")
    set(copyright_line "${line}")
  elseif(line MATCHES "^Permission ")
    set(in_text TRUE)
  endif()
  if(in_text)
    if(line STREQUAL "")
      string(APPEND licence_text "\n .")
    else()
      string(APPEND licence_text "\n ${line}")
    endif()
  endif()
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: mondlst
Upstream-Contact: mondlst authors <dev@mondlst.invalid>

Files: *
Copyright: ${copyright_line}
License: Expat

License: Expat${licence_text}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The samples as the repository holds them: not the lists that runs left in
# their temp folders, nor other files made there, but each temp folder
# itself, empty.
find_package(Git QUIET)
set(samples "")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c core.quotePath=false ls-files -- examples
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE samples OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0)
    message(FATAL_ERROR "git ls-files examples failed")
  endif()
  string(REPLACE "\n" ";" samples "${samples}")
  # A sample added to the repository configures the build again.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path index
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_index OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(git_index ${git_index} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_index})
else()
  # A source tree without git: its files, less what runs left in the temp
  # folders.
  file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/examples/*)
  foreach(file IN LISTS found)
    if(NOT file MATCHES "/temp/" OR file MATCHES "/temp/\\.keep$")
      list(APPEND samples ${file})
    endif()
  endforeach()
endif()
set(examples_dir ${CMAKE_INSTALL_DOCDIR}/examples)
foreach(sample IN LISTS samples)
  string(REGEX REPLACE "^examples/?" "" relative "${sample}")
  get_filename_component(folder "${relative}" DIRECTORY)
  get_filename_component(name "${relative}" NAME)
  if(name STREQUAL ".keep")
    # Only there so that git keeps the folder.
    install(DIRECTORY DESTINATION "${examples_dir}/${folder}")
  else()
    install(FILES "${PROJECT_SOURCE_DIR}/${sample}" DESTINATION "${examples_dir}/${folder}")
  endif()
endforeach()

# --- The packages -------------------------------------------------------------

if(MONDLST_PACKAGE)
  # A native package's changelog: this release, dated as the time given to
  # the build (SOURCE_DATE_EPOCH, the last commit's in scripts/package).
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/changelog CONTENT
"mondlst (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- mondlst authors <dev@mondlst.invalid>  ${changelog_date}
")
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                     COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_BINARY_DIR}/changelog
                             > ${PROJECT_BINARY_DIR}/changelog.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The samples' temp folders are empty on purpose: the lists go there.
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME mondlst)
endif()

set(CPACK_PACKAGE_NAME mondlst)
set(CPACK_PACKAGE_VENDOR "the mondlst authors")
set(CPACK_PACKAGE_CONTACT "mondlst authors <dev@mondlst.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "question lists of VOKURA vocabulary notebooks")
set(CPACK_PACKAGE_DESCRIPTION
"mondlst makes the question list of a DATA file of the VOKURA vocabulary
notebook, a Shift-JIS text in which a question's text follows a marker
line Q#...# and an answer's text a marker line A#...#. The file is chosen
from the list in index.dat or typed by its name on Japanese screens of
80x25; the list, written to temp/, is then shown page by page.
mondlst-batch makes the lists of many files at once, and with --check
reports the lines that a list would take otherwise than they look.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME
    ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_THREADS 0)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
