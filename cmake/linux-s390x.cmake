# The cross build for IBM Z Linux, a big-endian machine, tested under
# qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MONDLST_TRIPLET s390x-linux-gnu)
set(MONDLST_QEMU_NAME s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
