// Keeps the overlay library non-empty while its parts are being written.
namespace orv {
int overlayLibraryAnchor = 0;
}
