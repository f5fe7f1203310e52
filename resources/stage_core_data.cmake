# Copies the PDF core's data files from Debian's poppler-data into the program directory:
# CID-to-Unicode tables, glyph-name tables and Unicode maps into Resource/, every CMap into
# Resource/CMap/. Run as: cmake -DDATA=/usr/share/poppler -DOUT=<program dir> -P stage_core_data.cmake
foreach(kind cidToUnicode nameToUnicode unicodeMap)
  file(GLOB files LIST_DIRECTORIES false ${DATA}/${kind}/*)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${OUT}/Resource/${name} ONLY_IF_DIFFERENT)
  endforeach()
endforeach()
file(GLOB_RECURSE cmaps LIST_DIRECTORIES false ${DATA}/cMap/*)
foreach(f ${cmaps})
  get_filename_component(name ${f} NAME)
  file(COPY_FILE ${f} ${OUT}/Resource/CMap/${name} ONLY_IF_DIFFERENT)
endforeach()
