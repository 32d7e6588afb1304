# gui gallery draws the menus, requesters and list screens
target_link_libraries(corvtool PRIVATE corv_menu)
