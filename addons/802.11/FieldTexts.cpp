/*
 * Turns the numbers found in 802.11 frames into display text. Frame kinds come from a table
 * indexed directly by type and subtype; the other numbers are sparse, so their tables hold pairs
 * of code and text that lookup searches from the start. The public functions each bind one table
 * to a fallback text and keep no state, so they can be called in any order. Results point to
 * string literals: they are never null, stay valid for the whole run and must not be freed.
 */
#include "addons/802.11/FieldTexts.h"

#include <cstddef>

namespace {

// One row of a sparse table. The code is 32 bits wide so that the same row type serves one-byte
// element ids and 24-bit vendor OUIs alike.
struct CodeText {
	uint32 code;
	const char* text;
};

// The row is the frame type and the column the subtype, so position alone gives the meaning and
// "Reserved" has to fill each unused place: a name left out in the middle would shift those after
// it, and one left out at the end would leave a null pointer. Row 0, column 8 is the beacon; row
// 1, column 13 is the ACK. In row 2 the column's bits add up: 1 is CF-Ack, 2 is CF-Poll, 4 is no
// data and 8 is QoS, so 11 is "QoS Data + CF-Ack + CF-Poll".
const char* const kFrameKindNames[4][16] = {
	{"Association Request", "Association Response", "Reassociation Request",
		"Reassociation Response", "Probe Request", "Probe Response",
		"Timing Advertisement", "Reserved", "Beacon frame", "ATIM",
		"Disassociate", "Authentication", "Deauthentication", "Action",
		"Action No Ack", "Reserved"},
	{"Reserved", "Reserved", "Trigger", "TACK", "Beamforming Report Poll",
		"VHT/HE NDP Announcement", "Control Frame Extension", "Control Wrapper",
		"Block Ack Request", "Block Ack", "PS-Poll", "RTS", "CTS", "ACK",
		"CF-End", "CF-End + CF-Ack"},
	{"Data", "Data + CF-Ack", "Data + CF-Poll", "Data + CF-Ack + CF-Poll",
		"Null function (No data)", "CF-Ack (No data)", "CF-Poll (No data)",
		"CF-Ack + CF-Poll (No data)", "QoS Data", "QoS Data + CF-Ack",
		"QoS Data + CF-Poll", "QoS Data + CF-Ack + CF-Poll",
		"QoS Null function (No data)", "Reserved", "QoS CF-Poll (No data)",
		"QoS CF-Ack + CF-Poll (No data)"},
	{"DMG Beacon", "S1G Beacon", "Reserved", "Reserved", "Reserved", "Reserved",
		"Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved",
		"Reserved", "Reserved", "Reserved", "Reserved"},
};

// Names only: a row here gives an element its label but no decoding. Id 42 is shown as "ERP
// Information" while its body goes through the default case of decode_body as plain bytes. Ids in
// the gaps, such as 8 and 9, are labelled by the fallback of element_name.
const CodeText kElementNames[] = {
	{0, "SSID parameter set"},
	{1, "Supported Rates"},
	{2, "FH Parameter set"},
	{3, "DS Parameter set"},
	{4, "CF Parameter set"},
	{5, "Traffic Indication Map (TIM)"},
	{6, "IBSS Parameter set"},
	{7, "Country Information"},
	{10, "Request"},
	{11, "QBSS Load Element"},
	{12, "EDCA Parameter Set"},
	{16, "Challenge text"},
	{32, "Power Constraint"},
	{33, "Power Capability"},
	{34, "TPC Request"},
	{35, "TPC Report"},
	{36, "Supported Channels"},
	{37, "Channel Switch Announcement"},
	{38, "Measurement Request"},
	{39, "Measurement Report"},
	{40, "Quiet"},
	{42, "ERP Information"},
	{45, "HT Capabilities (802.11n D1.10)"},
	{46, "QoS Capability"},
	{48, "RSN Information"},
	{50, "Extended Supported Rates"},
	{51, "AP Channel Report"},
	{54, "Mobility Domain"},
	{55, "Fast BSS Transition"},
	{59, "Supported Operating Classes"},
	{61, "HT Information (802.11n D1.10)"},
	{62, "Secondary Channel Offset"},
	{70, "RM Enabled Capabilities"},
	{71, "Multiple BSSID"},
	{72, "20/40 BSS Coexistence"},
	{74, "Overlapping BSS Scan Parameters"},
	{107, "Interworking"},
	{108, "Advertisement Protocol"},
	{111, "Roaming Consortium"},
	{127, "Extended Capabilities"},
	{191, "VHT Capabilities"},
	{192, "VHT Operation"},
	{195, "VHT Tx Power Envelope"},
	{199, "Operating Mode Notification"},
	{221, "Vendor Specific"},
	{255, "Element ID Extension"},
};

// Why a station was deauthenticated or disassociated, or a link taken down. Long texts are built
// from adjacent literals that the compiler joins, so each piece but the last has to end in a
// space, or two words would run together. The numbering jumps from 39 to 45 and stops at 66; codes
// outside it get the fallback.
const CodeText kReasonCodes[] = {
	{0, "Reserved"},
	{1, "Unspecified reason"},
	{2, "Previous authentication no longer valid"},
	{3,
		"Deauthenticated because sending STA is leaving (or has left) IBSS "
		"or ESS"},
	{4, "Disassociated due to inactivity"},
	{5,
		"Disassociated because AP is unable to handle all currently "
		"associated STAs"},
	{6, "Class 2 frame received from nonauthenticated STA"},
	{7, "Class 3 frame received from nonassociated STA"},
	{8, "Disassociated because sending STA is leaving (or has left) BSS"},
	{9,
		"STA requesting (re)association is not authenticated with responding "
		"STA"},
	{10,
		"Disassociated because the information in the Power Capability "
		"element is unacceptable"},
	{11,
		"Disassociated because the information in the Supported Channels "
		"element is unacceptable"},
	{12, "Disassociated due to BSS transition management"},
	{13, "Invalid element"},
	{14, "Message integrity code (MIC) failure"},
	{15, "4-Way Handshake timeout"},
	{16, "Group key handshake timeout"},
	{17,
		"Element in 4-Way Handshake different from (Re)Association "
		"Request/Probe Response/Beacon frame"},
	{18, "Invalid group cipher"},
	{19, "Invalid pairwise cipher"},
	{20, "Invalid AKMP"},
	{21, "Unsupported RSNE version"},
	{22, "Invalid RSNE capabilities"},
	{23, "IEEE 802.1X authentication failed"},
	{24, "Cipher suite rejected because of the security policy"},
	{25,
		"TDLS direct-link teardown due to TDLS peer STA unreachable via the "
		"TDLS direct link"},
	{26, "TDLS direct-link teardown for unspecified reason"},
	{27, "Disassociated because session terminated by SSP request"},
	{28, "Disassociated because of lack of SSP roaming agreement"},
	{29,
		"Requested service rejected because of SSP cipher suite or AKM "
		"requirement"},
	{30, "Requested service not authorized in this location"},
	{31,
		"TS deleted because QoS AP lacks sufficient bandwidth for this QoS "
		"STA due to a change in BSS service characteristics or operational "
		"mode"},
	{32, "Disassociated for unspecified, QoS-related reason"},
	{33,
		"Disassociated because QoS AP lacks sufficient bandwidth for this "
		"QoS STA"},
	{34,
		"Disassociated because excessive number of frames need to be "
		"acknowledged, but are not acknowledged due to AP transmissions "
		"and/or poor channel conditions"},
	{35,
		"Disassociated because STA is transmitting outside the limits of "
		"its TXOPs"},
	{36,
		"Requested from peer STA as the STA is leaving the BSS (or "
		"resetting)"},
	{37, "Requested from peer STA as it does not want to use the mechanism"},
	{38,
		"Requested from peer STA as the STA received frames using the "
		"mechanism for which a setup is required"},
	{39, "Requested from peer STA due to timeout"},
	{45, "Peer STA does not support the requested cipher suite"},
	{46, "Disassociated because authorized access limit reached"},
	{47, "Disassociated due to external service requirements"},
	{48, "Invalid FT Action frame count"},
	{49, "Invalid pairwise master key identifier (PMKID)"},
	{50, "Invalid MDE"},
	{51, "Invalid FTE"},
	{52, "Mesh peering canceled for unknown reasons"},
	{53,
		"The mesh STA has reached the supported maximum number of peer mesh "
		"STAs"},
	{54,
		"The received information violates the Mesh Configuration policy "
		"configured in the mesh STA profile"},
	{55,
		"The mesh STA has received a Mesh Peering Close frame requesting to "
		"close the mesh peering"},
	{56,
		"The mesh STA has resent dot11MeshMaxRetries Mesh Peering Open "
		"frames, without receiving a Mesh Peering Confirm frame"},
	{57, "The confirmTimer for the mesh peering instance times out"},
	{58,
		"The mesh STA fails to unwrap the GTK or the values in the wrapped "
		"contents do not match"},
	{59,
		"The mesh STA receives inconsistent information about the mesh "
		"parameters between mesh peering Management frames"},
	{60,
		"The mesh STA fails the authenticated mesh peering exchange because "
		"due to failure in selecting either the pairwise ciphersuite or "
		"group ciphersuite"},
	{61,
		"The mesh STA does not have proxy information for this external "
		"destination"},
	{62,
		"The mesh STA does not have forwarding information for this "
		"destination"},
	{63,
		"The mesh STA determines that the link to the next hop of an "
		"active path in its forwarding information is no longer usable"},
	{64,
		"The Deauthentication frame was sent because the MAC address of the "
		"STA already exists in the mesh BSS"},
	{65,
		"The mesh STA performs channel switch to meet regulatory "
		"requirements"},
	{66, "The mesh STA performs channel switching with unspecified reason"},
};

// Results of a request, numbered apart from the reason codes: 15 is a failed challenge here but a
// 4-Way Handshake timeout there, so the two tables can't stand in for each other. Only 0 is plain
// success; a few others, such as 2 and 39, refuse but offer an alternative. Gaps such as 4, 26 and
// 36 are left to the fallback.
const CodeText kStatusCodes[] = {
	{0, "Successful"},
	{1, "Unspecified failure"},
	{2, "TDLS wakeup schedule rejected but alternative schedule provided"},
	{3, "TDLS wakeup schedule rejected"},
	{5, "Security disabled"},
	{6, "Unacceptable lifetime"},
	{7, "Not in same BSS"},
	{10,
		"Cannot support all requested capabilities in the Capability "
		"Information field"},
	{11,
		"Reassociation denied due to inability to confirm that association "
		"exists"},
	{12,
		"Association denied due to reason outside the scope of this "
		"standard"},
	{13,
		"Responding STA does not support the specified authentication "
		"algorithm"},
	{14,
		"Received an Authentication frame with authentication transaction "
		"sequence number out of expected sequence"},
	{15, "Authentication rejected because of challenge failure"},
	{16,
		"Authentication rejected due to timeout waiting for next frame in "
		"sequence"},
	{17, "AP is unable to handle additional associated STAs"},
	{18,
		"Association denied due to requesting STA not supporting all of "
		"the data rates in the BSSBasicRateSet parameter"},
	{19,
		"Association denied due to requesting STA not supporting the short "
		"preamble option"},
	{22,
		"Association request rejected because Spectrum Management "
		"capability is required"},
	{23,
		"Association request rejected because the information in the Power "
		"Capability element is unacceptable"},
	{24,
		"Association request rejected because the information in the "
		"Supported Channels element is unacceptable"},
	{25,
		"Association denied due to requesting STA not supporting the Short "
		"Slot Time option"},
	{27,
		"Association denied because the requesting STA does not support HT "
		"features"},
	{28, "R0KH unreachable"},
	{29,
		"Association denied because the requesting STA does not support "
		"the phased coexistence operation (PCO) transition time required "
		"by the AP"},
	{30, "Association request rejected temporarily; try again later"},
	{31, "Robust management frame policy violation"},
	{32, "Unspecified, QoS-related failure"},
	{33,
		"Association denied because QoS AP or PCP has insufficient "
		"bandwidth to handle another QoS STA"},
	{34,
		"Association denied due to excessive frame loss rates and/or poor "
		"conditions on current operating channel"},
	{35,
		"Association (with QoS BSS) denied because the requesting STA does "
		"not support the QoS facility"},
	{37, "The request has been declined"},
	{38,
		"The request has not been successful as one or more parameters "
		"have invalid values"},
	{39,
		"The allocation or TS has not been created because the request "
		"cannot be honored; however, a suggested TSPEC/DMG TSPEC is "
		"provided so that the initiating STA can attempt to set another "
		"allocation or TS with the suggested changes to the TSPEC/DMG "
		"TSPEC"},
	{40, "Invalid element"},
	{41, "Invalid group cipher"},
	{42, "Invalid pairwise cipher"},
	{43, "Invalid AKMP"},
	{44, "Unsupported RSNE version"},
	{45, "Invalid RSNE capabilities"},
	{46, "Cipher suite rejected because of security policy"},
	{47,
		"The TS or allocation has not been created; however, the HC or PCP "
		"might be capable of creating a TS or allocation, in response to a "
		"request, after the time indicated in the TS Delay element"},
	{48, "Direct Link is not allowed in the BSS by policy"},
	{49, "The Destination STA is not present within this BSS"},
	{50, "The Destination STA is not a QoS STA"},
	{51, "Association denied because the listen interval is too large"},
	{52, "Invalid FT Action frame count"},
	{53, "Invalid pairwise master key identifier (PMKID)"},
	{54, "Invalid MDE"},
	{55, "Invalid FTE"},
	{56, "Requested TCLAS processing is not supported by the AP or PCP"},
	{57,
		"The AP or PCP has insufficient TCLAS processing resources to "
		"satisfy the request"},
	{58,
		"The TS has not been created because the request cannot be "
		"honored; however, the HC or PCP suggests that the STA transition "
		"to a different BSS to set up the TS"},
	{59, "GAS Advertisement Protocol not supported"},
	{60, "No outstanding GAS request"},
	{61, "GAS Response not received from the Advertisement Server"},
	{62, "STA timed out waiting for GAS Query Response"},
	{63, "GAS Response is larger than query response length limit"},
	{64, "Request refused because home network does not support request"},
	{65, "Advertisement Server in the network is not currently reachable"},
	{67, "Request refused due to permissions received via SSPN interface"},
	{68,
		"Request refused because the AP or PCP does not support "
		"unauthenticated access"},
	{72, "Invalid contents of RSNE"},
	{73, "U-APSD coexistence is not supported"},
	{74, "Requested U-APSD coexistence mode is not supported"},
	{75,
		"Requested Interval/Duration value cannot be supported with U-APSD "
		"coexistence"},
	{76,
		"Authentication is rejected because an Anti-Clogging Token is "
		"required"},
	{77,
		"Authentication is rejected because the offered finite cyclic "
		"group is not supported"},
	{78,
		"The TBTT adjustment request has not been successful because the "
		"STA could not find an alternative TBTT"},
	{79, "Transmission failure"},
	{82, "Rejected with Suggested BSS transition"},
	{93, "The AP is not able to accept the association"},
	{126, "Unknown password identifier"},
};

// The jump from 7 to 128 shows why these tables hold pairs: an array indexed by the algorithm
// would need 120 filler entries between the two.
const CodeText kAuthAlgorithms[] = {
	{0, "Open System"},
	{1, "Shared key"},
	{2, "Fast BSS Transition"},
	{3, "Simultaneous Authentication of Equals (SAE)"},
	{4, "FILS Shared Key authentication without PFS"},
	{5, "FILS Shared Key authentication with PFS"},
	{6, "FILS Public Key authentication"},
	{7, "PASN authentication"},
	{128, "Network EAP (see LEAP)"},
};

// The first octet of an action frame's body selects one of these groups, and the meaning of the
// octets after it depends on the group. Numbers 17 and 24 to 29 are among the gaps.
const CodeText kActionCategories[] = {
	{0, "Spectrum Management (SM)"},
	{1, "QoS"},
	{2, "DLS"},
	{3, "Block Ack"},
	{4, "Public Action"},
	{5, "Radio Measurement"},
	{6, "Fast BSS Transition"},
	{7, "High Throughput"},
	{8, "SA Query"},
	{9, "Protected Dual of Public Action"},
	{10, "WNM"},
	{11, "Unprotected WNM"},
	{12, "TDLS"},
	{13, "Mesh"},
	{14, "Multihop"},
	{15, "Self-protected"},
	{16, "DMG"},
	{18, "Fast Session Transfer"},
	{19, "Robust AV Streaming"},
	{20, "Unprotected DMG"},
	{21, "VHT"},
	{22, "Unprotected S1G"},
	{23, "S1G"},
	{30, "HE"},
	{31, "Protected HE"},
	{126, "Vendor-specific Protected"},
	{127, "Vendor Specific"},
};

// Suite types under the IEEE OUI 00:0f:ac only; another vendor may give the same numbers other
// meanings, which is why decode_suite tests the OUI before it asks. Type 0 names no cipher of its
// own but points to the group cipher, and type 3 has no row.
const CodeText kCipherSuites[] = {
	{0, "Use group cipher suite"},
	{1, "WEP (40-bit)"},
	{2, "TKIP"},
	{4, "AES (CCM)"},
	{5, "WEP (104-bit)"},
	{6, "BIP (128)"},
	{7, "Group addressed traffic not allowed"},
	{8, "GCMP (128)"},
	{9, "GCMP (256)"},
	{10, "CCMP (256)"},
	{11, "BIP (GMAC-128)"},
	{12, "BIP (GMAC-256)"},
	{13, "BIP (CMAC-256)"},
};

// Shares its OUI and number range with the cipher suites but not the meanings: 8 is "SAE (SHA256)"
// here and "GCMP (128)" there. The suite's place in the element decides which table applies, so
// the caller has to know it. There is no row for 0 or for 21 to 23.
const CodeText kAkmSuites[] = {
	{1, "WPA (802.1X)"},
	{2, "PSK"},
	{3, "FT over IEEE 802.1X"},
	{4, "FT using PSK"},
	{5, "WPA (SHA256)"},
	{6, "PSK (SHA256)"},
	{7, "TDLS / TPK Handshake"},
	{8, "SAE (SHA256)"},
	{9, "FT using SAE (SHA256)"},
	{10, "APPeerKey (SHA256)"},
	{11, "WPA (SHA256-SuiteB)"},
	{12, "WPA (SHA384-SuiteB)"},
	{13, "FT over IEEE 802.1X (SHA384)"},
	{14, "FILS (SHA256 and AES-SIV-256)"},
	{15, "FILS (SHA384 and AES-SIV-512)"},
	{16, "FT over FILS (SHA256 and AES-SIV-256)"},
	{17, "FT over FILS (SHA384 and AES-SIV-512)"},
	{18, "Opportunistic Wireless Encryption"},
	{19, "FT using PSK (SHA384)"},
	{20, "PSK (SHA384)"},
	{24, "SAE (GROUP-DEPEND)"},
	{25, "FT using SAE (GROUP-DEPEND)"},
};

// The first OUI byte on the air is the highest of the three, so the bytes 50 6f 9a are written
// 0x506f9a; a value read in the other byte order would match nothing. A vendor may own several
// OUIs and then has a row for each, as Atheros does. The texts are for display; decode_vendor
// compares the number itself when it has to choose.
const CodeText kVendors[] = {
	{0x000fac, "Ieee 802.11"},
	{0x0050f2, "Microsoft Corp."},
	{0x001018, "Broadcom"},
	{0x00037f, "Atheros Communications, Inc."},
	{0x001374, "Atheros Communications, Inc."},
	{0x00904c, "Epigram, Inc."},
	{0x506f9a, "Wi-Fi Alliance"},
	{0x00173f, "Belkin International Inc."},
	{0x0017f2, "Apple, Inc."},
	{0x8cfdf0, "Qualcomm Inc."},
};


// Taking the array by reference lets the compiler work out N, so a table can grow without a count
// to update, and passing a bare pointer doesn't compile. The search is linear, which needs no
// sorting and is short enough for tables of this size.
template<size_t N>
const char*
lookup(const CodeText (&table)[N], uint32 code, const char* otherwise)
{
	// The first match wins, so a second row with the same code would never be reached; codes have
	// to be unique within a table, while texts may repeat.
	for (const CodeText& entry : table) {
		if (entry.code == code)
			return entry.text;
	}
	// Handed back as it came in, so the promise of a text that is never null rests on callers
	// passing a literal. Cipher type 3, for example, passes all rows and ends here with
	// "Reserved".
	return otherwise;
}

}


// Expects type and subtype already separated from the frame control field, as plain numbers from 0
// to 3 and 0 to 15.
const char*
frame_kind_name(uint32 type, uint32 subtype)
{
	// The masks keep both indexes inside the table whatever is passed in. A larger value wraps
	// round and doesn't fail: type 5 is read as 1, and subtype 20 as 4.
	return kFrameKindNames[type & 3][subtype & 15];
}


// Falls back to "Unknown" where the code tables say "Reserved", since a missing id says only that
// this table has no name for it. decode_elements puts the result in both the element's label and
// its number field.
const char*
element_name(uint32 id)
{
	return lookup(kElementNames, id, "Unknown");
}


// Code 0 has a row that reads "Reserved", the same as the fallback, so the text alone can't tell a
// caller whether a code was listed. Show the number next to it where that matters.
const char*
reason_code_text(uint32 code)
{
	return lookup(kReasonCodes, code, "Reserved");
}


// An unlisted status, such as 4, reads "Reserved" and so can't be mistaken for the "Successful" of
// code 0. Reason codes must go to reason_code_text, as the numbers overlap.
const char*
status_code_text(uint32 code)
{
	return lookup(kStatusCodes, code, "Reserved");
}


// Algorithm 3 gives the SAE text, while 8, in the gap before 128, gives "Reserved".
const char*
auth_algorithm_text(uint32 algorithm)
{
	return lookup(kAuthAlgorithms, algorithm, "Reserved");
}


// Matches the whole number without masking any bits, so a category of 3 is "Block Ack" but 0x83
// finds no row and reads "Reserved".
const char*
action_category_text(uint32 category)
{
	return lookup(kActionCategories, category, "Reserved");
}


// Takes the type octet without its OUI and can't check it, so the caller has to make sure that the
// suite is an IEEE one. Type 4 gives "AES (CCM)".
const char*
cipher_suite_text(uint32 type)
{
	return lookup(kCipherSuites, type, "Reserved");
}


// The same precondition on the OUI holds as for cipher_suite_text. Type 4 gives "FT using PSK"
// here, so mixing up the two functions yields a believable but wrong text.
const char*
akm_suite_text(uint32 type)
{
	return lookup(kAkmSuites, type, "Reserved");
}


// Expects just the 24 bits of the OUI. A suite or type octet left in the low byte, as in
// 0x0050f201, would match no row and give "Unknown".
const char*
vendor_name(uint32 oui)
{
	return lookup(kVendors, oui, "Unknown");
}
