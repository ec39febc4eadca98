# What the toolchain files of the Linux cross builds share: Debian's cross
# compiler for the processor of MONDLST_TRIPLET, programs linked statically
# (so that qemu's user mode runs them with no libraries of the target
# installed), and ctest running them through qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MONDLST_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MONDLST_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MONDLST_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(MONDLST_QEMU NAMES qemu-${MONDLST_QEMU_NAME}-static qemu-${MONDLST_QEMU_NAME}
             NO_CMAKE_FIND_ROOT_PATH)
if(MONDLST_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MONDLST_QEMU})
endif()
