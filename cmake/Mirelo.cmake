# mirelo_add_test(name SOURCES a.cpp ... LIBS lib ... [GUI])
# Every test is a Qt Test program registered with CTest. Tests run offscreen, each in a
# private application folder so they never touch a real installation. LIBS names the layer
# under test and its fixture library (mirelo_testsupport_core or mirelo_testsupport_ui).
function(mirelo_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8"
        TIMEOUT 600)
endfunction()
