# What the packages hold, and how they are made: a Debian package from the
# native build (cpack -G DEB) and a zip from the Windows build
# (cpack -G ZIP), both run in the build folder.

set(TOVRIN_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${TOVRIN_DIST_DIR})

set(CPACK_PACKAGE_NAME tovrin)
set(CPACK_PACKAGE_VENDOR "the tovrin developers")
set(CPACK_PACKAGE_CONTACT "tovrin developers <tovrin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "task scheduler service with its own small language")
set(CPACK_PACKAGE_DESCRIPTION
    "tovrin runs tasks at set times. One configuration file holds tasks, short\n"
    "programs of commands (start programs, shut down, reboot, suspend, lock the\n"
    "sessions, play sounds, set the volume, eject media, write the log) with\n"
    "conditions on the status of the last command, and jobs, which say when a\n"
    "task runs: a cron specification, a start time with a repeat period, or\n"
    "both, and whether the computer is woken from sleep for it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip: halvo.exe at the top, the example in the encoding the Windows
  # service reads, a short README.txt and the license.
  install(TARGETS halvo RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/examples/halvo-utf16.conf DESTINATION examples RENAME halvo.conf)
  # The editor files, for vim (copied into a vimfiles folder) and for
  # editors that load TextMate grammars.
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/syntax/halvo.vim DESTINATION editors/vim/syntax)
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/ftdetect/halvo.vim DESTINATION editors/vim/ftdetect)
  install(FILES ${CMAKE_SOURCE_DIR}/editors/textmate/halvo.tmLanguage.json DESTINATION editors/textmate)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${TOVRIN_DIST_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${TOVRIN_DIST_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
  install(FILES ${TOVRIN_DIST_DIR}/README.txt ${TOVRIN_DIST_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(TOVRIN_DOC_DIR share/doc/tovrin)

  # The unit that "halvo install" would write, for the packaged paths.
  add_executable(tovrin_service_unit ${CMAKE_SOURCE_DIR}/packaging/service_unit.cc)
  target_link_libraries(tovrin_service_unit PRIVATE tovrin_core)

  # Man pages and the changelog compressed as Debian wants them, without
  # a time stamp so that two builds give the same bytes.
  set(man_pages ${TOVRIN_DIST_DIR}/tovrin.8.gz ${TOVRIN_DIST_DIR}/halvo.conf.5.gz)
  add_custom_command(
    OUTPUT ${man_pages} ${TOVRIN_DIST_DIR}/halvo.8.gz ${TOVRIN_DIST_DIR}/changelog.gz
           ${TOVRIN_DIST_DIR}/halvoScheduler.service
    COMMAND sh -c "gzip -9n <'${CMAKE_SOURCE_DIR}/docs/tovrin.8' >tovrin.8.gz"
    COMMAND sh -c "gzip -9n <'${CMAKE_SOURCE_DIR}/docs/halvo.conf.5' >halvo.conf.5.gz"
    COMMAND sh -c "gzip -9n <'${CMAKE_SOURCE_DIR}/packaging/debian/changelog' >changelog.gz"
    # "man halvo" opens the page of the executable as well.
    COMMAND ${CMAKE_COMMAND} -E create_symlink tovrin.8.gz halvo.8.gz
    COMMAND sh -c "'$<TARGET_FILE:tovrin_service_unit>' >halvoScheduler.service"
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/tovrin.8 ${CMAKE_SOURCE_DIR}/docs/halvo.conf.5
            ${CMAKE_SOURCE_DIR}/packaging/debian/changelog tovrin_service_unit
    WORKING_DIRECTORY ${TOVRIN_DIST_DIR}
    VERBATIM)
  add_custom_target(tovrin_dist_files ALL DEPENDS ${man_pages} ${TOVRIN_DIST_DIR}/halvoScheduler.service)

  # The copyright file in Debian's machine-readable form, from LICENSE.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" license_body "${license_text}")
  string(REGEX REPLACE "\n+$" "" license_body "${license_body}")
  string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
  string(REPLACE "\n" "\n " license_body "${license_body}")
  file(WRITE ${TOVRIN_DIST_DIR}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: tovrin\n\n"
       "Files: *\n"
       "Copyright: 2026 the tovrin developers\n"
       "License: Expat\n"
       " ${license_body}\n")

  install(TARGETS halvo RUNTIME DESTINATION sbin)
  install(FILES ${TOVRIN_DIST_DIR}/tovrin.8.gz ${TOVRIN_DIST_DIR}/halvo.8.gz DESTINATION share/man/man8)
  install(FILES ${TOVRIN_DIST_DIR}/halvo.conf.5.gz DESTINATION share/man/man5)
  install(FILES ${CMAKE_SOURCE_DIR}/examples/halvo.conf ${CMAKE_SOURCE_DIR}/examples/first-minute.conf
                ${CMAKE_SOURCE_DIR}/examples/nightly-backup.conf ${CMAKE_SOURCE_DIR}/examples/weekday-reminder.conf
                ${CMAKE_SOURCE_DIR}/examples/weekly-reboot.conf ${CMAKE_SOURCE_DIR}/examples/laptop-catchup.conf
          DESTINATION ${TOVRIN_DOC_DIR}/examples)
  install(FILES ${TOVRIN_DIST_DIR}/copyright ${TOVRIN_DIST_DIR}/changelog.gz DESTINATION ${TOVRIN_DOC_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.md DESTINATION ${TOVRIN_DOC_DIR})
  install(FILES ${TOVRIN_DIST_DIR}/halvoScheduler.service DESTINATION /lib/systemd/system)
  # Root's only: an apppassword stands in it in the clear.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/halvo.conf DESTINATION /etc/tovrin
          PERMISSIONS OWNER_READ OWNER_WRITE)
  # "appuser" checks passwords under the PAM service "halvo".
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/pam DESTINATION /etc/pam.d RENAME halvo)
  # The log shows command lines: the service's group may read it, others not.
  install(DIRECTORY DESTINATION /var/log/tovrin
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  # The run history of the packaged service.
  install(DIRECTORY DESTINATION /var/lib/tovrin)
  # The vim files as a Debian vim addon, enabled with "vim-addons install
  # halvo"; bash completion where bash-completion loads it on first use.
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/syntax/halvo.vim DESTINATION share/vim/addons/syntax)
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/ftdetect/halvo.vim DESTINATION share/vim/addons/ftdetect)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/vim-registry.yaml DESTINATION share/vim/registry RENAME tovrin.yaml)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion/halvo DESTINATION share/bash-completion/completions)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION admin)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # halvo loads these with dlopen when a task first needs them (logind for
  # power and lock, ALSA for sound and volume, PAM for "appuser"), so
  # dpkg-shlibdeps cannot see them. Without one, only those commands fail.
  # The ALSA plugins carry the sound to a sound server where one runs.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsystemd0, libasound2, libpam0g")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libasound2-plugins")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
      ${CMAKE_SOURCE_DIR}/packaging/debian/prerm ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
endif()

include(CPack)

# Tests of the documentation and the packages.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME dist.man_pages COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dist/man-pages.sh $<TARGET_FILE:halvo> ${CMAKE_SOURCE_DIR})
  add_test(NAME dist.editor_grammars COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/dist/editor-grammars.py ${CMAKE_SOURCE_DIR})
  add_test(NAME dist.bash_completion COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dist/bash-completion.sh ${CMAKE_SOURCE_DIR})
endif()
if(NOT WIN32 AND NOT TOVRIN_SANITIZE)
  add_test(NAME dist.deb_package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dist/deb-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(dist.deb_package PROPERTIES TIMEOUT 300)
endif()
if(WIN32)
  add_test(NAME dist.windows_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dist/windows-zip.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(dist.windows_zip PROPERTIES TIMEOUT 300)
endif()
