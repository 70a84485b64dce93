/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The floor a road is measured against: reads each INPUT in 64 KiB blocks with read(2),
 * converts the bytes FROM -> TO with iconv(3) as a stream, and writes exactly SIZE bytes to
 * OUTPUT with write(2): the converted text, cut or padded with blanks to the size of the
 * product's output, synced to the disk as the product's save is. An INPUT "from=CODE" reads
 * the inputs after it from CODE instead (a road whose inputs differ in encoding).
 * With --whole it holds the whole converted text in memory before it writes any of it, as a
 * program must that decides on its output only once it has seen all of its input (the
 * suggestion of export-to-source needs every alarm): the floor of such a road's memory.
 *   baseline [--whole] FROM TO SIZE OUTPUT [INPUT ...] */
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BLOCK = 1 << 16 };

static char in[BLOCK + 8];
static char out[4 * BLOCK + 64];
static int outFd;
static unsigned long long left;
/* --whole: the converted text, written only at the end. Its room is reserved for the largest
 * text the inputs can give; only the pages the text reaches are ever touched. */
static char* held;
static size_t heldSize, heldRoom;

static void die(const char* what) {
    perror(what);
    exit(2);
}

static void put(const char* p, size_t n) {
    if (held != NULL) {
        if (n > heldRoom - heldSize) die("held text");
        memcpy(held + heldSize, p, n);
        heldSize += n;
        return;
    }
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

/* Converts il bytes at ip with cd and puts what comes out; returns the bytes of a character
 * cut by the end, left at ip. */
static size_t convert(iconv_t cd, char* ip, size_t il) {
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
    return il;
}

int main(int argc, char* argv[]) {
    const int whole = argc > 1 && strcmp(argv[1], "--whole") == 0;
    if (whole) {
        --argc;
        ++argv;
    }
    if (argc < 5) {
        fputs("usage: baseline [--whole] FROM TO SIZE OUTPUT [INPUT ...]\n", stderr);
        return 2;
    }
    /* Held whole, the text is UTF-8, which loses no character of any input. */
    const char* const into = whole ? "UTF-8" : argv[2];
    iconv_t cd = iconv_open(into, argv[1]);
    if (cd == (iconv_t)-1) die("iconv_open");
    left = strtoull(argv[3], NULL, 10);
    outFd = open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (outFd < 0) die(argv[4]);
    if (whole) {
        /* A character of any encoding read here takes at most four bytes in UTF-8. */
        for (int i = 5; i < argc; ++i) {
            struct stat st;
            if (strncmp(argv[i], "from=", 5) != 0 && stat(argv[i], &st) == 0) heldRoom += 4 * (size_t)st.st_size;
        }
        held = malloc(heldRoom + 1);
        if (held == NULL) die("malloc");
    }
    for (int i = 5; i < argc; ++i) {
        if (strncmp(argv[i], "from=", 5) == 0) {
            iconv_close(cd);
            cd = iconv_open(into, argv[i] + 5);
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
            const size_t il = kept + (size_t)r;
            kept = convert(cd, in, il);
            memmove(in, in + il - kept, kept);
        }
        close(fd);
    }
    if (held != NULL) {
        /* Everything seen: now the output, in its own encoding. */
        char* const text = held;
        held = NULL;
        iconv_close(cd);
        cd = iconv_open(argv[2], "UTF-8");
        if (cd == (iconv_t)-1) die("iconv_open");
        convert(cd, text, heldSize);
        free(text);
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
