# Fails when an object of the given archive calls a variant of open, read,
# ioctl or close that --wrap would not catch (the _FORTIFY_SOURCE checked
# forms, the 64-bit aliases), so its device calls would bypass the device
# manager. Run as: cmake -DNM=nm -DARCHIVE=libraydrift-capture.a -P ...
execute_process(COMMAND ${NM} --undefined-only ${ARCHIVE}
	OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "${NM} failed on ${ARCHIVE}")
endif()

set(unroutable __open_2 __open64_2 open64 __read_chk __openat_2 openat
	openat64 __ioctl_time64 __close_nocancel __read_nocancel)
foreach(symbol IN LISTS unroutable)
	string(REGEX MATCH "[ \t]U ${symbol}(@[^\n]*)?\n" found "${symbols}\n")
	if(found)
		message(FATAL_ERROR "${ARCHIVE} calls ${symbol}, which bypasses the"
			" routing of device calls")
	endif()
endforeach()

# The routed calls themselves must be there to be wrapped.
foreach(symbol open read ioctl close)
	string(REGEX MATCH "[ \t]U ${symbol}(@[^\n]*)?\n" found "${symbols}\n")
	if(NOT found)
		message(FATAL_ERROR "${ARCHIVE} no longer calls ${symbol}")
	endif()
endforeach()
