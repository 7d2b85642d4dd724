# The RealModel benchmark rows: every attribute of the largest real model read through the library
# and through held interfaces. The model is the FreeCAD document of freecad-common with the most
# properties (731; see docs/REAL-MODELS.md), imported by qor-model at build time when the package
# is installed; QOR_REAL_MODEL=FILE at run time names another model file. Without either, the rows
# are not registered.
set(QOR_REAL_MODEL_SOURCE /usr/share/freecad/Mod/Fem/femtest/data/open/all_objects_de9b3fb438.FCStd)
set(QOR_REAL_MODEL_FILE ${CMAKE_CURRENT_BINARY_DIR}/real-model.json)

find_package(nlohmann_json 3 REQUIRED)
add_library(qor_real_model_reads STATIC ${CMAKE_CURRENT_LIST_DIR}/RealModelReads.cpp)
target_include_directories(qor_real_model_reads PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_real_model_reads
  PUBLIC qor_bench_model QOR::EmbeddedModelFiles
  PRIVATE nlohmann_json::nlohmann_json benchmark::benchmark)
target_compile_definitions(qor_real_model_reads PRIVATE QOR_REAL_MODEL_FILE="${QOR_REAL_MODEL_FILE}")
target_sources(qor_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RealModelBenchmarks.cpp)
target_link_libraries(qor_bench PRIVATE qor_real_model_reads)
# Instructions per read of every attribute under callgrind (docs/REAL-MODELS.md gives the command).
add_executable(qor_real_model_cost ${CMAKE_CURRENT_LIST_DIR}/RealModelCost.cpp)
target_link_libraries(qor_real_model_cost PRIVATE qor_real_model_reads)

if(QOR_MODEL_HAS_IMPORT AND EXISTS ${QOR_REAL_MODEL_SOURCE})
  add_custom_command(OUTPUT ${QOR_REAL_MODEL_FILE}
    COMMAND qor-model import ${QOR_REAL_MODEL_SOURCE} -o ${QOR_REAL_MODEL_FILE}
    DEPENDS qor-model ${QOR_REAL_MODEL_SOURCE}
    COMMENT "Importing the largest real model for the RealModel benchmarks"
    VERBATIM)
  add_custom_target(qor_real_model DEPENDS ${QOR_REAL_MODEL_FILE})
  add_dependencies(qor_real_model_reads qor_real_model)
endif()

# The FreeCAD import of every real document: a row each in qor_bench, and a program for counting
# its instructions under callgrind (docs/PERFORMANCE.md gives the command).
if(TARGET QOREmbeddedFreeCadImport)
  target_sources(qor_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FreeCadImportBenchmark.cpp)
  target_link_libraries(qor_bench PRIVATE QOR::EmbeddedFreeCadImport)
  add_executable(qor_freecad_import_cost ${CMAKE_CURRENT_LIST_DIR}/FreeCadImportCost.cpp)
  target_link_libraries(qor_freecad_import_cost PRIVATE QOR::EmbeddedFreeCadImport qor_build_options)
endif()
