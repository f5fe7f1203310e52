# Warnings and sanitizers shared by every target of the project.
add_library(quillmark_options INTERFACE)
target_compile_options(quillmark_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(QUILLMARK_WERROR)
  target_compile_options(quillmark_options INTERFACE -Werror)
endif()
target_include_directories(quillmark_options INTERFACE ${PROJECT_SOURCE_DIR})

if(QUILLMARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLMARK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
