# CORVALA_SANITIZE selects a sanitizer build for the whole tree: "address,undefined" or "thread".
if(CORVALA_SANITIZE)
  add_compile_options(-fsanitize=${CORVALA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CORVALA_SANITIZE})
endif()
