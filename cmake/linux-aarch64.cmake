# The cross build for 64-bit Arm Linux, tested under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MONDLST_TRIPLET aarch64-linux-gnu)
set(MONDLST_QEMU_NAME aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
