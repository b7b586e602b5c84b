# Libraries that ship no CMake package on Debian: imported targets by hand, as SYSTEM includes.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)
add_library(halvik_opencv INTERFACE)
target_include_directories(halvik_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(halvik_opencv INTERFACE ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})
add_library(halvik::opencv ALIAS halvik_opencv)

find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIB hpdf REQUIRED)
add_library(halvik_hpdf INTERFACE)
target_include_directories(halvik_hpdf SYSTEM INTERFACE ${HPDF_INCLUDE_DIR})
# Pictures are deflated before libharu takes them, so a document keeps them compressed.
find_package(ZLIB REQUIRED)
target_link_libraries(halvik_hpdf INTERFACE ${HPDF_LIB} ZLIB::ZLIB)
add_library(halvik::hpdf ALIAS halvik_hpdf)
