# Cross build for 32-bit ARM Linux (a Raspberry Pi 2 or later on a 32-bit
# system) with Debian's armhf compilers, which build for ARMv7 with hardware
# floating point; the tests run the programs under qemu, with the cross
# libraries as the root of their library paths.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_ARM_PROGRAM qemu-arm)
if(QEMU_ARM_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${QEMU_ARM_PROGRAM} -L /usr/arm-linux-gnueabihf)
endif()
