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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirelo)
set(CPACK_PACKAGE_VENDOR "Mirelo")
set(CPACK_PACKAGE_CONTACT "Mirelo developers <dev@mirelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mirelo服装进销存: purchases, sales, stock and front desk for clothing shops")
set(CPACK_PACKAGE_DESCRIPTION "Goods styles with colour and size variants and barcodes, purchase and sales bills\
 posted to stock at average cost, receivables and payables, a keyboard-driven front-desk cash\
 register, stock, sales and profit reports, printed bills, receipts and barcode labels.\
 Single-user on SQLite, networked on PostgreSQL. Simplified Chinese interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
# Libraries the program links come from dpkg-shlibdeps; Qt's plugins (database drivers, the
# display platform, SVG for the icon) and the Chinese fonts are loaded at run time, so they
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, libqt6svg6, fonts-noto-cjk | fonts-wqy-microhei")
include(CPack)
