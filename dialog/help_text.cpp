/*
 * Builds the help text as one constant array. The preprocessor picks example paths and names for
 * Windows or for other systems, and the compiler joins these literals with the paragraphs around
 * them, so nothing is formatted at run time. A second platform switch, inside the text, adds the
 * sentence on whole disks given as a device outside Windows. The pieces are joined exactly as they
 * stand, so the spaces and line ends between them must be written in one or the other.
 */
#include "help_text.h"

// The examples of a disk, a folder and a device, as this platform names them.
#ifdef _WIN32
#define QORIN_HELP_DISK "C:"
#define QORIN_HELP_FOLDER "C:\\MyDocuments"
// Has no hint at a device path, in step with the sentence on /dev/sdb that the text leaves out on
// Windows.
#define QORIN_HELP_DEVICE "Verify Path"
#define QORIN_HELP_PASTE "Explorer's \"Copy as path\""
#else
// A mounted disk rather than a device: the text uses it where folders are compared, while a device
// is read as one file.
#define QORIN_HELP_DISK "/media/usb"
#define QORIN_HELP_FOLDER "/home/you/Documents"
// Lands in mid-sentence, between "This reads the" and "at the medium's own speed", so it brings
// neither an article nor a full stop.
#define QORIN_HELP_DEVICE "Verify Path (a disk given as its device, such as /dev/sdb, too)"
#define QORIN_HELP_PASTE "a file manager's Copy"
#endif

// The header's extern declaration must come first: without it a const array at this level is
// private to its source file in C++, and the front ends could not link to it. The macros must stay
// string literals, as nothing else joins this way. Captions and the 10,000 bytes are typed out
// here, so a change to an option's caption in main_dialog_layout.h or to the quick check's length
// has to be repeated by hand.
const char helpText[] =
    "This program will verify that two files, folders, or disks have identical data. It was "
    "written to verify data written to CD-RW disks since data errors are very common if a CD-RW "
    "disk has not been fully erased prior to rewriting.  The program can be used to verify data "
    "between any devices such as Hard Drives, CDROM's, and Floppy Disks whenever needed.\r\n"
    "\r\n"
    "If the Base Path selected is a single file (vs a Folder or Disk such as " QORIN_HELP_DISK
    ") then the Verify Path must also be a single file as a file must be compared (verified) "
    "against another file."
#ifndef _WIN32
    " A whole disk can be given as its device, such as /dev/sdb: it is read as one file of its "
    "size, so that a disk image written to it can be verified against the disk."
#endif
    "\r\n"
    "\r\n"
    "If the Base Path selected is a Disk (" QORIN_HELP_DISK ") or folder (" QORIN_HELP_FOLDER
    ") then the Verify Path must also be a Disk or Folder and the program will verify that the "
    "data structure (Files and Folders) on the Verify Path is identical to the data structure on "
    "the Base Path.\r\n"
    "\r\n"
    "Note that if Quick Data Check is selected, only the first 10,000 bytes of data in each file "
    "is compared.  This can be useful if you only want to verify that the same folders and files "
    "exist without verifying every byte of data.\r\n"
    "\r\n"
    "What this version adds\r\n"
    "\r\n"
    "Read Verify Path from the device: the copy is read from the medium itself, not from what the "
    "system keeps of it in memory, so that a copy the system has not yet written back cannot "
    "pass for a good one. This reads the " QORIN_HELP_DEVICE
    " at the medium's own speed.\r\n"
    "\r\n"
    "Go on past folders that cannot be listed: a folder that cannot be read (one only the "
    "administrator may open) is reported and skipped with its counterpart, and the run goes on "
    "with the rest of the tree.\r\n"
    "\r\n"
    "Compare metadata too: for each pair of files or folders whose data is identical, the "
    "permissions, owners and modification times are compared as well, and each pair that "
    "differs in them gets a METADATA DIFFERS line with both values. The verdict on the data "
    "stays what it is.\r\n"
    "\r\n"
    "Save Report (Ctrl+S, or the context menu): saves every line of the last or current run, "
    "also those past the report box's limit, with the reason under each unreadable item and the "
    "counters at the end, as a text file.\r\n"
    "\r\n"
    "Paste and drop: a file or folder dropped on a path field, or a path pasted into one with "
    "Ctrl+V (a copied file or folder, or a path copied as text, as " QORIN_HELP_PASTE
    " gives it), is taken as SELECT takes it. A path can also be typed into its field; Enter "
    "or VERIFY DATA takes it.\r\n"
    "\r\n"
    "The results: each problem is one line of the report box, with the system's reason on an "
    "indented line under an item that could not be read. Unreadable counts the folders and "
    "files that could not be read. The counters turn green at 0 and red above 0; a stopped run "
    "proves nothing and stays "
    "uncoloured.\r\n"
    "\r\n"
    "The command line: qorin-verify BASE VERIFY runs the same verification in a terminal or a "
    "script, with the same report lines and an exit status of 0 only for identical data; "
    "qorin-verify --help lists its options (quick check, reading from the device, going on past "
    "unreadable folders, excludes, JSON output, checksum lists).\r\n";
