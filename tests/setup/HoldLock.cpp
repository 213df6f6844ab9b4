// Stands in for another package manager run: holds a write lock on a file the
// way apt and dpkg take theirs (fcntl, the whole file) until a second file
// appears. Prints "held" once it holds the lock.
//
//   hold_lock <file to lock> <file whose creation lets go>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <file to lock> <file whose creation lets go>\n", argv[0]);
        return 2;
    }

    const int file = open (argv[1], O_RDWR | O_CREAT, 0640);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (file < 0 || fcntl (file, F_SETLK, &lock) != 0)
    {
        std::perror (argv[1]);
        return 1;
    }
    std::puts ("held");
    std::fflush (stdout);

    struct stat info = {};
    while (stat (argv[2], &info) != 0)
        usleep (10000);
    return 0;
}
