# Build helpers shared by every folder: warnings, sanitizers, the platform
# library, add-ons, tests and fuzz targets.

include(GoogleTest)

function(raydrift_warnings target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-multichar)
endfunction()

# System headers are reached with quotes, relative to the repository root;
# only the platform's own headers are on the <...> include path.
function(raydrift_system_includes target)
	target_compile_options(${target} PRIVATE -iquote ${PROJECT_SOURCE_DIR})
endfunction()

macro(raydrift_apply_sanitizers)
	if(RAYDRIFT_SANITIZE STREQUAL "address")
		add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
			-fno-sanitize-recover=undefined)
		add_link_options(-fsanitize=address,undefined)
	elseif(RAYDRIFT_SANITIZE STREQUAL "thread")
		add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
		add_link_options(-fsanitize=thread)
	elseif(NOT RAYDRIFT_SANITIZE STREQUAL "")
		message(FATAL_ERROR "RAYDRIFT_SANITIZE must be address, thread or empty")
	endif()
	if(RAYDRIFT_FUZZ)
		if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
			message(FATAL_ERROR "RAYDRIFT_FUZZ needs clang (CXX=clang++)")
		endif()
		add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
		add_link_options(-fsanitize=address,undefined)
	endif()
endmacro()

# The one shared library of the platform: it holds no sources of its own,
# only the objects of every kit (raydrift_platform_kit), so each class
# exists once at run time.
function(raydrift_platform_library name)
	add_library(${name} SHARED)
	set_target_properties(${name} PROPERTIES OUTPUT_NAME raydrift-platform)
endfunction()

# Called from a kit's folder: the kit becomes an object library,
# raydrift-kit-NAME, whose objects all join the platform library (an object
# library keeps every object, so a driver that only registers itself from a
# static object is never dropped). A kit sees its own folder and those of
# the kits it USES, and theirs in turn, and nothing else: including a higher
# kit's header does not compile. The folder is a public include directory
# of the platform library unless the kit is PRIVATE; PRIVATE_DIRS are seen
# by this kit alone.
function(raydrift_platform_kit kit)
	cmake_parse_arguments(ARG "PRIVATE" "" "SOURCES;USES;PRIVATE_DIRS" ${ARGN})
	set(target raydrift-kit-${kit})
	add_library(${target} OBJECT ${ARG_SOURCES})
	raydrift_warnings(${target})
	target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
	if(ARG_PRIVATE_DIRS)
		target_include_directories(${target} PRIVATE ${ARG_PRIVATE_DIRS})
	endif()
	foreach(used IN LISTS ARG_USES)
		target_link_libraries(${target} PUBLIC raydrift-kit-${used})
	endforeach()
	target_link_libraries(raydrift-platform PRIVATE ${target})
	if(NOT ARG_PRIVATE)
		target_include_directories(raydrift-platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
	endif()
endfunction()

# An add-on: a shared object whose file name is exactly NAME, in bin/add-ons,
# bound to its own definitions first.
function(raydrift_add_on target)
	cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
	add_library(${target} MODULE ${ARG_SOURCES})
	raydrift_warnings(${target})
	raydrift_system_includes(${target})
	target_link_libraries(${target} PRIVATE raydrift-platform ${ARG_LIBRARIES})
	target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
	set_target_properties(${target} PROPERTIES
		PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_NAME}
		LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/add-ons)
	install(TARGETS ${target} LIBRARY DESTINATION ${RAYDRIFT_ADDON_INSTALL_SUBDIR})
endfunction()

# A GoogleTest executable, registered with CTest under the given labels
# (unit, integration, interop, privileged, threaded, ui ...). Every test
# links the platform's testing library.
function(raydrift_system_test target)
	cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS;DEPENDS" ${ARGN})
	add_executable(${target} ${ARG_SOURCES})
	raydrift_warnings(${target})
	raydrift_system_includes(${target})
	target_link_libraries(${target} PRIVATE raydrift-platform raydrift-testing
		${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
	target_compile_definitions(${target} PRIVATE
		RAYDRIFT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
		RAYDRIFT_BINARY_DIR="${CMAKE_BINARY_DIR}")
	set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
	if(ARG_DEPENDS)
		add_dependencies(${target} ${ARG_DEPENDS})
	endif()
	# The ThreadSanitizer run builds only what its tests need (threaded-tests).
	if("threaded" IN_LIST ARG_LABELS)
		set_property(GLOBAL APPEND PROPERTY RAYDRIFT_THREADED_TESTS ${target})
	endif()
	gtest_discover_tests(${target}
		DISCOVERY_TIMEOUT 60
		DISCOVERY_MODE PRE_TEST
		TEST_LIST ${target}_TESTS
		PROPERTIES TIMEOUT 300)
	# Labels are set after discovery by a file of our own: a list passed
	# through the discovery's PROPERTIES keeps only its first element.
	set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
	file(WRITE ${labels_file}
		"if(${target}_TESTS)\n"
		"  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
		"endif()\n")
	set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# A libFuzzer target, run by CTest for a bounded time over its seed corpus.
function(raydrift_fuzz_target target)
	cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LIBRARIES" ${ARGN})
	add_executable(${target} ${ARG_SOURCES})
	raydrift_warnings(${target})
	raydrift_system_includes(${target})
	target_link_libraries(${target} PRIVATE raydrift-platform raydrift-testing
		${ARG_LIBRARIES})
	target_link_options(${target} PRIVATE -fsanitize=fuzzer)
	set_property(GLOBAL APPEND PROPERTY RAYDRIFT_FUZZ_TARGETS ${target})
	set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
	if(NOT ARG_SECONDS)
		set(ARG_SECONDS 30)
	endif()
	set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}-corpus)
	add_test(NAME ${target}
		COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
			$<TARGET_FILE:${target}> -max_total_time=${ARG_SECONDS} -timeout=10
			-rss_limit_mb=2048 -print_final_stats=1 ${work} ${ARG_CORPUS})
	set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600
		FIXTURES_REQUIRED ${target}-work)
	add_test(NAME ${target}-work COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
	set_tests_properties(${target}-work PROPERTIES FIXTURES_SETUP ${target}-work LABELS fuzz)
endfunction()
