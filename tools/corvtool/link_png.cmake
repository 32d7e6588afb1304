# gro png / bcf sheet / font sheet write their previews with libpng
find_package(PNG REQUIRED)
target_link_libraries(corvtool PRIVATE PNG::PNG)
