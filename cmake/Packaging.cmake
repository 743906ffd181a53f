# The Debian package (scripts/package.sh prints its path): the program, its desktop entry and
# icon, and the shipped files (report templates, import templates, help). The program carries
# the shipped files inside itself too and copies them into each user's data folder at first
# start; the copy under share/mirelo also tells the program it runs installed (see AppPaths).
include(GNUInstallDirs)
install(TARGETS mirelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mirelo-xlsread RUNTIME DESTINATION lib/mirelo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/mirelo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/mirelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/shipped/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mirelo)
install(FILES ${MIRELO_GUIDE_IMAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/mirelo/Guide/images)

# What a Debian system expects of every package: the copyright file, the changelog and a
# manual page for the command, the last two compressed as dpkg-dev would (gzip -9n: no name
# or time stamp inside, so the same sources give the same package).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(MIRELO_PACKAGING_GZ ${CMAKE_BINARY_DIR}/packaging)
foreach(pair "changelog:changelog.gz" "mirelo.1:mirelo.1.gz")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${MIRELO_PACKAGING_GZ}/${to}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRELO_PACKAGING_GZ}
        COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/${from} > ${MIRELO_PACKAGING_GZ}/${to}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${from}
        VERBATIM)
    list(APPEND MIRELO_PACKAGING_FILES ${MIRELO_PACKAGING_GZ}/${to})
endforeach()
add_custom_target(mirelo_packaging_files ALL DEPENDS ${MIRELO_PACKAGING_FILES})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${MIRELO_PACKAGING_GZ}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirelo)
install(FILES ${MIRELO_PACKAGING_GZ}/mirelo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirelo)
set(CPACK_PACKAGE_VENDOR "Mirelo")
set(CPACK_PACKAGE_CONTACT "Mirelo developers <dev@mirelo.invalid>")
# The synopsis and the lines under it stay within 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "purchases, sales, stock and front-desk till for clothing shops")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Mirelo服装进销存 keeps goods styles with colour and size variants and\n"
    "barcodes, purchase and sales bills posted to stock at average cost,\n"
    "receivables and payables, and a keyboard-driven front-desk cash register;\n"
    "it prints bills, receipts, barcode labels and stock, sales and profit\n"
    "reports. Single-user on SQLite, networked on PostgreSQL. Simplified Chinese\n"
    "interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the program links come from dpkg-shlibdeps; Qt's plugins (database drivers, the
# display platform, SVG for the icon), Qt's own Chinese texts (file dialogs, print preview)
# and the Chinese fonts are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei")
include(CPack)
