/* The stand-in application that the demo archive delivers: a small window that says it is
 * installed, plus a marker file so that tests can tell that it was started, from where and
 * by whom. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void write_marker(void) {
    const char *home = getenv("HOME");
    if (!home) return;
    char path[4096];
    snprintf(path, sizeof path, "%s/.quenlark-desktop-launched", home);
    FILE *marker = fopen(path, "a");
    if (!marker) return;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    fprintf(marker, "pid=%ld ppid=%ld sid=%ld cwd=%s\n", (long)getpid(), (long)getppid(),
            (long)getsid(0), cwd);
    fclose(marker);
}

int main(int argc, char **argv) {
    write_marker();
    if (getenv("QUENLARK_DEMO_NO_WINDOW") || !gtk_init_check(&argc, &argv)) return 0;

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Quenlark Desktop");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 240);
    GtkWidget *label = gtk_label_new(NULL);
    gtk_label_set_markup(GTK_LABEL(label),
                         "<span size='x-large' weight='bold'>Quenlark Desktop is installed</span>");
    gtk_container_add(GTK_CONTAINER(window), label);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
