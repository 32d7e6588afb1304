# Installing the game like any other program of the system, and its Debian package.
#
#   cmake --install build/release --prefix DIR    (make install PREFIX=DIR)
#   cd build/release && cpack                     (make package: build/release/corvellan_<version>_<arch>.deb)
#
# bin/ gets the three programs and the game server (its systemd unit goes to lib/systemd/system/),
# share/corvellan/ the generated data set (read only: the game keeps
# the player's files in the player's own directory), share/applications/ the desktop entry,
# share/icons/hicolor/ the icons the data generator draws, share/metainfo/ the AppStream
# description and share/man/man6/ the manual page. The game finds its data set from its own
# place (bin/../share/corvellan), so an installed tree can be moved whole.
include(GNUInstallDirs)

set(corv_install_src ${CORV_ROOT}/programs/corvellan/install)
set(corv_app_id org.corvellan.Corvellan)

foreach(program corvellan cinebox starter corvellan-server)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

# The data set as the generator wrote it, without what a game run may have left in a build's run
# directory before the player's files had their own place, and without the generator's stamps.
install(DIRECTORY ${CORV_DATA_DIR}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/corvellan
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
        PATTERN highscore.dat EXCLUDE
        PATTERN "*.damaged*" EXCLUDE
        PATTERN "*.tmp" EXCLUDE)
install(FILES ${CORV_DATA_DIR}/corvellan.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/corvellan)
install(DIRECTORY ${CORV_DATA_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${corv_install_src}/${corv_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${corv_install_src}/${corv_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${corv_install_src}/corvellan.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The game server's systemd unit.
if(TARGET corvellan-server)
    install(FILES ${CORV_ROOT}/programs/corvellan-server/corvellan-server.service DESTINATION lib/systemd/system)
endif()

# The Debian package: its library dependencies are found by dpkg-shlibdeps from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvellan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Corvellan developers <corvellan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "moving-maze board game for two to four players")
set(CPACK_PACKAGE_DESCRIPTION
    "Push the spare tile into a board of path tiles, shift a row or column and walk your figure to its goals; against people or computer opponents of five strengths, with riddles, a narrated tutorial, saved games and a highscore table.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
