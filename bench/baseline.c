/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The floor a road is measured against: reads each INPUT in 64 KiB blocks with read(2),
 * converts the bytes FROM -> TO with iconv(3) as a stream, and writes exactly SIZE bytes to
 * OUTPUT with write(2): the converted text, cut or padded with blanks to the size of the
 * product's output, synced to the disk as the product's save is. An INPUT "from=CODE" reads
 * the inputs after it from CODE instead (a road whose inputs differ in encoding).
 *   baseline FROM TO SIZE OUTPUT [INPUT ...] */
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BLOCK = 1 << 16 };

static char in[BLOCK + 8];
static char out[4 * BLOCK + 64];
static int outFd;
static unsigned long long left;

static void die(const char* what) {
    perror(what);
    exit(2);
}

static void put(const char* p, size_t n) {
    if (n > left) n = (size_t)left;
    while (n > 0) {
        const ssize_t w = write(outFd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            die("write");
        }
        p += w;
        n -= (size_t)w;
        left -= (unsigned long long)w;
    }
}

int main(int argc, char* argv[]) {
    if (argc < 5) {
        fputs("usage: baseline FROM TO SIZE OUTPUT [INPUT ...]\n", stderr);
        return 2;
    }
    iconv_t cd = iconv_open(argv[2], argv[1]);
    if (cd == (iconv_t)-1) die("iconv_open");
    left = strtoull(argv[3], NULL, 10);
    outFd = open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (outFd < 0) die(argv[4]);
    for (int i = 5; i < argc; ++i) {
        if (strncmp(argv[i], "from=", 5) == 0) {
            iconv_close(cd);
            cd = iconv_open(argv[2], argv[i] + 5);
            if (cd == (iconv_t)-1) die("iconv_open");
            continue;
        }
        const int fd = open(argv[i], O_RDONLY);
        if (fd < 0) die(argv[i]);
        size_t kept = 0; /* bytes of a character cut by the block's end */
        for (;;) {
            const ssize_t r = read(fd, in + kept, BLOCK);
            if (r < 0) {
                if (errno == EINTR) continue;
                die("read");
            }
            if (r == 0) break;
            char* ip = in;
            size_t il = kept + (size_t)r;
            while (il > 0) {
                char* op = out;
                size_t ol = sizeof out;
                const size_t rc = iconv(cd, &ip, &il, &op, &ol);
                put(out, (size_t)(op - out));
                if (rc != (size_t)-1) break;
                if (errno == EINVAL) break; /* an incomplete character: wait for more */
                if (errno == EILSEQ)
                    ++ip, --il; /* no such character: skipped */
                else if (errno != E2BIG)
                    die("iconv");
            }
            memmove(in, ip, il);
            kept = il;
        }
        close(fd);
    }
    /* Up to the product's size: the output exists in full, as the product writes it. */
    memset(out, ' ', BLOCK);
    while (left > 0) put(out, BLOCK);
    /* Saved to the disk, as the product saves; a device such as /dev/null has nothing to sync. */
    if (fsync(outFd) != 0 && errno != EINVAL) die("fsync");
    if (close(outFd) != 0) die("close");
    iconv_close(cd);
    return 0;
}
