# Cross-build for 32-bit ARM (armhf: ARMv7-A, NEON, hard-float calling convention) with
# clang and lld, against Debian's armhf libraries installed by multiarch. Programs the
# build runs (the tests) go through qemu's user-mode emulator with the host's root as
# the sysroot, so the armhf loader and libraries are found where multiarch put them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(LV_ARM_TRIPLE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${LV_ARM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${LV_ARM_TRIPLE})
set(LV_ARM_FLAGS "-march=armv7-a -mfpu=neon -mfloat-abi=hard")
set(CMAKE_C_FLAGS_INIT "${LV_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${LV_ARM_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)

# Libraries and headers come from the armhf multiarch folders of the host's root;
# pkg-config looks only at the armhf package files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${LV_ARM_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
