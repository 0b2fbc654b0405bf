# The program's resources: toolbar strips, window icon and skins. They live next to the executable
# (the application folder) and are read from there at run time. Included by every folder that
# needs them; defines:
#   brelkato_copy_resources(<target>)        copies them next to <target>'s file after each build
#   brelkato_install_resources(<destination>) installs them into <destination> (the executable's)
#   target brelkato_regenerate_resources     redraws the committed images with our generator
set(BRELKATO_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(BRELKATO_TOOLBAR_STRIPS ABM2021B.bmp ABM2021M.bmp ABM2021V.bmp ABM2021i.bmp ABM2021.bmp)
set(BRELKATO_SKIN_FILES
    Styles/Vista.qss
    Styles/WinXP.Luna.qss
    Styles/WinXP.Royale.qss
    Styles/iTunes/Normalitunes.qss
    Styles/Office2007.qss)

include_guard(GLOBAL)

add_executable(brelkato_draw_resources EXCLUDE_FROM_ALL ${BRELKATO_RESOURCES_DIR}/generator/dibujar_recursos.cpp)
target_link_libraries(brelkato_draw_resources PRIVATE brelkato_common Qt6::Gui)
add_custom_target(brelkato_regenerate_resources
    COMMAND brelkato_draw_resources ${BRELKATO_RESOURCES_DIR}
    COMMENT "Drawing the toolbar strips and the icon into ${BRELKATO_RESOURCES_DIR}"
    VERBATIM)

function(brelkato_copy_resources target)
    set(BRELKATO_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/src/app/resources)
    set(commands)
    foreach(file IN LISTS BRELKATO_TOOLBAR_STRIPS BRELKATO_SKIN_FILES ITEMS dorvane.ico)
        get_filename_component(folder ${file} DIRECTORY)
        list(APPEND commands
            COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${folder}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BRELKATO_RESOURCES_DIR}/${file}
                    $<TARGET_FILE_DIR:${target}>/${file})
    endforeach()
    add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
endfunction()

function(brelkato_install_resources destination)
    set(BRELKATO_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/src/app/resources)
    list(TRANSFORM BRELKATO_TOOLBAR_STRIPS PREPEND ${BRELKATO_RESOURCES_DIR}/ OUTPUT_VARIABLE strips)
    install(FILES ${strips} ${BRELKATO_RESOURCES_DIR}/dorvane.ico DESTINATION ${destination})
    install(DIRECTORY ${BRELKATO_RESOURCES_DIR}/Styles DESTINATION ${destination})
endfunction()
