# Fails when the program or the platform library it loads defines a symbol
# of the testing library: tests alone link it. Run as:
# cmake -DNM=nm -DBINARIES="Raydrift;libraydrift-platform.so" -P ...
set(testing_names LooperTesting AllocatorTesting ScriptedDriver DeviceScript
	MountDeviceTree UnmountDeviceTree DrainMarker WaitTesting ThreadTesting
	InterfaceTesting MenuTesting AlertTesting)
foreach(binary IN LISTS BINARIES)
	execute_process(COMMAND ${NM} --defined-only --demangle ${binary}
		OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "${NM} failed on ${binary}")
	endif()
	foreach(name IN LISTS testing_names)
		string(REGEX MATCH "[^\n]*${name}[^\n]*" found "${symbols}")
		if(found)
			message(FATAL_ERROR "${binary} holds testing code: ${found}")
		endif()
	endforeach()
endforeach()
