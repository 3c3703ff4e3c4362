# The sanitizers CORVALA_SANITIZE names ("address,undefined" or "thread"), as an interface
# target that every target of ours links beside its warnings. Code of others built in the tree
# (GoogleTest in the Windows build) is left as its own build makes it, like the prebuilt
# libraries the Linux build links; the fuzz targets choose their own sanitizers.
add_library(corvala_sanitizers INTERFACE)
if(CORVALA_SANITIZE)
  target_compile_options(corvala_sanitizers INTERFACE
    -fsanitize=${CORVALA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(corvala_sanitizers INTERFACE -fsanitize=${CORVALA_SANITIZE})
endif()
